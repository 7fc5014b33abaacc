// What screen readers are told of the window, read through QAccessible the
// way Qt's bridge to them reads it: the role, name, description and labels
// of every control the keyboard reaches and of the group around the
// padding buttons; that no reachable control is left unnamed or named after
// its group box or its own value; and that no control sits inside something
// reported as a window of its own, which screen readers would not speak.
#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "ui/umain.h"

namespace {

// A component as screen readers are told of it. The labels are the names of
// the components it is labelled by, in the order Qt reports them.
struct Told {
    const char* key;
    QAccessible::Role role;
    QString name;
    QString description;
    QStringList labels;
};

const QString Options = QStringLiteral("Output file options");
const QString SaveData = QStringLiteral("Save file data");
const QString LineEnding = QStringLiteral("line ending");

// Every component the keyboard reaches, in the order Tab visits them, with
// the edit parts inside the spin boxes and the type box, the type box's
// list and the padding buttons' panel. The edit parts and the list have no
// object name of their own: they go by their box's name and their class.
// Qt on Linux names a combo box by its text and leaves its caption to the
// label relation, so that is where the type box's caption is found; on
// Windows Qt names it by its caption (see told()).
const std::vector<Told>& Table()
{
    using A = QAccessible;
    static const std::vector<Told> table = {
        {"btLoadRaw", A::Button, "load file", "", {"Raw file"}},
        {"cbSplitLines", A::CheckBox, "Split data into lines", "", {Options}},
        {"rbSplitLines1", A::RadioButton, "CRLF", LineEnding, {Options}},
        {"rbSplitLines2", A::RadioButton, "CR", LineEnding, {Options}},
        {"rbSplitLines3", A::RadioButton, "LF", LineEnding, {Options}},
        {"udLineLength", A::SpinBox, "of length", "", {"of length", Options}},
        {"edLineLength", A::EditableText, "of length", "", {}},
        {"cbPad", A::CheckBox, "Pad each number", "", {Options}},
        {"udPadLength", A::SpinBox, "to length", "", {"to length", Options}},
        {"edPadLength", A::EditableText, "to length", "", {}},
        {"Panel1", A::Grouping, "padding character", "", {Options}},
        {"rbPad1", A::RadioButton, "space", "", {}},
        // The tooltip, on why a zero is the riskier choice.
        {"rbPad2", A::RadioButton, "0", "C reads a number with leading zeros as octal: 016 is 14, not 16.", {}},
        {"cbPadFile", A::CheckBox, "Pad complete file", "", {Options}},
        {"udPadFileLength", A::SpinBox, "to byte boundary", "", {Options}},
        {"edPadFileLength", A::EditableText, "to byte boundary", "", {}},
        {"btSaveArray", A::Button, "save file", "", {SaveData}},
        {"cbStatic", A::CheckBox, "static", "", {SaveData}},
        {"cbDataType", A::ComboBox, "unsigned char", "", {"array data type", SaveData}},
        {"cbDataType/QLineEdit", A::EditableText, "array data type", "", {}},
        {"cbDataType/QComboBoxListView", A::List, "array data type", "", {}},
        {"edName", A::EditableText, "name of array", "", {"name of array", SaveData}},
        {"cbHex", A::CheckBox, "Display as hex", "", {SaveData}},
        {"cbAlign", A::CheckBox, "align", "", {SaveData}},
        {"log", A::EditableText, "Log", "", {"Log"}},
    };
    return table;
}

// The key of a component in the table: its object name, or the key of the
// component screen readers find it in and its class.
QString Key(QAccessibleInterface* iface)
{
    const QObject* object = iface ? iface->object() : nullptr;
    if (!object)
        return {};
    if (!object->objectName().isEmpty())
        return object->objectName();
    return Key(iface->parent()) + QLatin1Char('/') + QLatin1String(object->metaObject()->className());
}

QStringList Labels(QAccessibleInterface* iface)
{
    QStringList names;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

// The components below `iface` that screen readers can find, as they find
// them: by walking down from the window, not into what is hidden.
void Walk(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& found)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        found.push_back(child);
        Walk(child, found);
    }
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        found.clear();
        Walk(QAccessible::queryAccessibleInterface(form.get()), found);
    }
    void cleanup() { form.reset(); }

    void told_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < Table().size(); ++i)
            QTest::newRow(Table()[i].key) << int(i);
    }
    void told()
    {
        QFETCH(int, row);
        const Told& expected = Table()[size_t(row)];
        // The list shows only while it is open.
        if (expected.role == QAccessible::List) {
            form->cbDataType->showPopup();
            found.clear();
            Walk(QAccessible::queryAccessibleInterface(form.get()), found);
        }
        const auto it = std::find_if(found.begin(), found.end(), [&](QAccessibleInterface* iface) {
            return Key(iface) == QLatin1String(expected.key);
        });
        QVERIFY2(it != found.end(), "not reached from the window");
        QAccessibleInterface* iface = *it;
        QCOMPARE(iface->role(), expected.role);
        QString name = expected.name;
#ifdef Q_OS_WIN
        // Qt names a combo box after its label on Windows, as Windows' own
        // readers expect; elsewhere after its text, the label being told as
        // a relation.
        if (expected.role == QAccessible::ComboBox)
            name = expected.labels.first();
#endif
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), expected.description);
        QCOMPARE(Labels(iface), expected.labels);
        if (expected.role == QAccessible::List)
            form->cbDataType->hidePopup();
    }

    // Every component that can take the focus is in the table and has a
    // name of its own: not empty, not a group box's title, not its value
    // (but for the type box, whose caption is its first label). None sits
    // inside a component reported as a window or a window's frame.
    void everyReachableControlNamed()
    {
        QStringList titles;
        for (const QGroupBox* box : form->findChildren<QGroupBox*>())
            titles << box->title();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());

        QStringList reached;
        for (QAccessibleInterface* iface : found) {
            if (!iface->state().focusable || !iface->object())
                continue;
            const QString key = Key(iface);
            reached << key;
            const QString name = iface->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(key));
            if (iface->role() == QAccessible::ComboBox)
                QCOMPARE(Labels(iface).value(0), form->additional->text());
            else
                QVERIFY2(name != iface->text(QAccessible::Value), qPrintable(key));
            if (iface->object() != form->log) // the log is the whole of its group box
                QVERIFY2(!titles.contains(name), qPrintable(key + QStringLiteral(": ") + name));
            for (QAccessibleInterface* up = iface->parent(); up && up != window; up = up->parent())
                QVERIFY2(up->role() != QAccessible::Window && up->role() != QAccessible::Border,
                         qPrintable(key + QStringLiteral(" inside ") + Key(up)));
        }
        QStringList listed;
        for (const Told& told : Table())
            if (told.role != QAccessible::Grouping && told.role != QAccessible::List)
                listed << QLatin1String(told.key);
        std::sort(reached.begin(), reached.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(reached, listed);
    }

private:
    std::unique_ptr<TForm1> form;
    std::vector<QAccessibleInterface*> found;
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
