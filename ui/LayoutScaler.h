// Lays out a window drawn for one font so that it fits the font in use. The
// components are created at their places in the design; the whole design
// then grows by the one factor at which every caption fits its place, and
// the tab order follows the design's tab stops.
#pragma once

#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// A place of the design grown by `scale`: its edges are scaled and rounded,
// so places that touch in the design still touch.
QRect ScaledRect(QRect design, double scale);

// Creates the components of a design table and remembers, for each, its
// place at the design's font and its tab stop within its parent.
class Designer {
public:
    // Tab stop of a component the keyboard does not visit, or that is not
    // in the design table's tab column.
    static constexpr int NoTab = -1;

    template <class Widget>
    Widget* Place(QWidget* parent, const char* name, QRect geometry, int tab = NoTab)
    {
        auto* widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(geometry);
        places.push_back({widget, geometry, tab});
        return widget;
    }

    QGroupBox* GroupBox(QWidget* parent, const char* name, QRect geometry, int tab,
                        const QString& caption);

    template <class Kind>
    Kind* Button(QWidget* parent, const char* name, QRect geometry, int tab, const QString& caption,
                 bool checked = false)
    {
        auto* button = Place<Kind>(parent, name, geometry, tab);
        button->setText(caption);
        if (checked)
            button->setChecked(true);
        return button;
    }

    QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption);

    // An edit box with its up-down spinner: one spin box over both
    // rectangles, one tab stop at the first of their two. The spin box
    // carries the spinner's name, its line edit the edit box's.
    QSpinBox* Spinner(QWidget* parent, const char* editName, QRect edit, int editTab,
                      const char* spinnerName, QRect updown, int updownTab, int min, int max,
                      int position, QLineEdit*& editBox);

    // The one factor by which the design's places grow so that every
    // caption fits its place in the font in use: 1 when the font is no
    // wider than the design's.
    double Scale() const;

    // Puts every component at its place grown by `scale`.
    void Arrange(double scale) const;

    // The components of `parent` in the order of their tab stops, each
    // followed by the stops inside it.
    void AppendTabStops(QWidget* parent, std::vector<QWidget*>& chain) const;

private:
    struct Designed {
        QWidget* widget;
        QRect geometry;
        int tab;
    };

    bool AllFit(double scale) const;

    // The room a component's caption takes in the font in use: the text,
    // with the indicator of a check or radio button, or the margins the
    // style keeps around a push button's contents. Empty for components
    // without a caption.
    static QSize CaptionNeeds(QWidget* widget);

    std::vector<Designed> places;
};
