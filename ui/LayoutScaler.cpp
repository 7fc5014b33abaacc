/*
 * Turns a table of design rectangles into real widgets and finds the single factor that makes room
 * for their captions. Widgets are first recorded with their design geometry; Scale then measures
 * the captions against those records, and Arrange applies the factor it is given. Both go through
 * ScaledRect, so the sizes that were checked are the sizes that get set. Tab order comes from the
 * same records, walked parent by parent.
 */
#include "LayoutScaler.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Reaches the style option a push button paints itself with.
struct ButtonOption : QPushButton {
    using QPushButton::initStyleOption;
};

} // namespace

// Scales the edges, not the width and height. At 1.5, a place with left 1 and width 1 gets edges 2
// and 3, so its width is 1; scaling the width by itself would give 2 and overlap a neighbour that
// starts at 3.
QRect ScaledRect(QRect design, double scale)
{
    auto at = [scale](int x) { return static_cast<int>(std::lround(x * scale)); };
    const int left = at(design.left()), top = at(design.top());
    return QRect(left, top, at(design.left() + design.width()) - left,
                 at(design.top() + design.height()) - top);
}

QGroupBox* Designer::GroupBox(QWidget* parent, const char* name, QRect geometry, int tab,
                                 const QString& caption)
{
    auto* box = Place<QGroupBox>(parent, name, geometry, tab);
    box->setTitle(caption);
    return box;
}

QLabel* Designer::Label(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    auto* label = Place<QLabel>(parent, name, geometry);
    label->setText(caption);
    return label;
}

QSpinBox* Designer::Spinner(QWidget* parent, const char* editName, QRect edit, int editTab,
                             const char* spinnerName, QRect updown, int updownTab, int min, int max,
                             int position, QLineEdit*& editBox)
{
    // Edit {80, 40, 33, 21} and spinner {113, 40, 16, 21} unite to {80, 40, 49, 21}; tab stops 8
    // and 7 give 7.
    auto* spinner = Place<QSpinBox>(parent, spinnerName, edit.united(updown),
                                    std::min(editTab, updownTab));
    // The range comes first, because setValue clamps to the range in force, which is 0 to 99 by
    // default.
    spinner->setRange(min, max);
    spinner->setValue(position);
    spinner->setWrapping(false);
    // Text that is not a number in range becomes the nearest limit when
    // it is taken in, never a value outside it.
    spinner->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // This is the spin box's own internal line edit, so it lives and dies with the spin box.
    editBox = spinner->findChild<QLineEdit*>();
    editBox->setObjectName(QLatin1String(editName));
    return spinner;
}

double Designer::Scale() const
{
    // Starting at 1 means the design never shrinks. A caption needing 50 pixels in a place 41 wide
    // raises the factor to about 1.22. Design widths and heights are divisors here and must not be
    // zero.
    double scale = 1;
    for (const Designed& place : places) {
        const QSize needs = CaptionNeeds(place.widget);
        scale = std::max({scale, double(needs.width()) / place.geometry.width(),
                          double(needs.height()) / place.geometry.height()});
    }
    // Edges are rounded to whole pixels, which may take a pixel off.
    while (!AllFit(scale))
        scale += 1.0 / 1024;
    return scale;
}

void Designer::Arrange(double scale) const
{
    for (const Designed& place : places)
        place.widget->setGeometry(ScaledRect(place.geometry, scale));
}

void Designer::AppendTabStops(QWidget* parent, std::vector<QWidget*>& chain) const
{
    // Tab numbers count only among children of the same parent. A component with NoTab is left out
    // together with everything inside it, since the recursion below starts only from collected
    // children.
    std::vector<const Designed*> children;
    for (const Designed& place : places)
        if (place.widget->parentWidget() == parent && place.tab != NoTab)
            children.push_back(&place);
    // Stable, so components with equal tab numbers keep the order in which they were placed.
    std::stable_sort(children.begin(), children.end(),
                     [](const Designed* a, const Designed* b) { return a->tab < b->tab; });
    for (const Designed* child : children) {
        // A container such as a group box usually takes no Tab focus itself; it is left out of the
        // chain but its children still follow at its position.
        if (child->widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(child->widget);
        AppendTabStops(child->widget, chain);
    }
}

bool Designer::AllFit(double scale) const
{
    for (const Designed& place : places) {
        const QSize needs = CaptionNeeds(place.widget);
        // Tests the rounded size that Arrange would set, not the exact product.
        const QSize size = ScaledRect(place.geometry, scale).size();
        if (needs.width() > size.width() || needs.height() > size.height())
            return false;
    }
    return true;
}

QSize Designer::CaptionNeeds(QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const QStyle* style = widget->style();
    auto metric = [&](QStyle::PixelMetric m) { return style->pixelMetric(m, nullptr, widget); };
    auto beside = [&](const QString& text, QStyle::PixelMetric width, QStyle::PixelMetric height,
                      QStyle::PixelMetric spacing) {
        // An indicator 13 wide, a spacing of 6 and a text of 40 need a width of 59; the height is
        // the taller of indicator and text line.
        return QSize(metric(width) + metric(spacing) + metrics.horizontalAdvance(text),
                     std::max(metric(height), metrics.height()));
    };
    if (auto* radio = qobject_cast<QRadioButton*>(widget))
        return beside(radio->text(), QStyle::PM_ExclusiveIndicatorWidth,
                      QStyle::PM_ExclusiveIndicatorHeight, QStyle::PM_RadioButtonLabelSpacing);
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return beside(check->text(), QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                      QStyle::PM_CheckBoxLabelSpacing);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The style draws the caption inside the button's contents and cuts
        // what lies outside. Their margins are the style's own: a frame, and
        // in Windows' style the theme's content margins as well, which take
        // several pixels more of a low button than the frame alone.
        QStyleOptionButton option;
        (button->*(&ButtonOption::initStyleOption))(&option);
        // The difference between the button's size and this rectangle is what the style keeps for
        // itself: a 75 x 17 button with 69 x 11 contents adds 6 x 6 to the text.
        const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return QSize(metrics.horizontalAdvance(button->text()), metrics.height()) + button->size() -
               contents.size();
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        return QSize(metrics.horizontalAdvance(label->text()), metrics.height()) +
               2 * QSize(label->margin(), label->margin());
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return QSize(metrics.horizontalAdvance(box->title()), metrics.height());
    // A default QSize is -1 x -1, so components without a caption never raise the factor and
    // always fit.
    return {};
}
