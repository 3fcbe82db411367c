#pragma once

#include "platform/ui/Twips.h"

#include <QString>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

// Controls on the pages of a tab set, placed as the original tab control placed them: in
// twips, with tops measured from the top of the tab set, its tab row included. The main window
// and the pages it hosts share these.
namespace hf {

// The widget with its object name, for tests to find it by.
template <class W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The height of a tab set's tab row in twips: page contents are placed below it.
inline int tabRowTwips(const QTabWidget *tabs)
{
    return pixelsToTwips(tabs->tabBar()->sizeHint().height());
}

// Places a control on a tab page by its top measured from the top of the tab set.
inline void placeOnPage(QWidget *widget, const QTabWidget *tabs, int left, int top, int width,
                        int height)
{
    widget->setGeometry(twips(left), twips(top - tabRowTwips(tabs)), twips(std::max(width, 0)),
                        twips(std::max(height, 0)));
}

inline void setTopOnPage(QWidget *widget, const QTabWidget *tabs, int top)
{
    widget->move(widget->x(), twips(top - tabRowTwips(tabs)));
}

inline void setHeight(QWidget *widget, int height)
{
    widget->resize(widget->width(), twips(std::max(height, 0)));
}

inline void setWidth(QWidget *widget, int width)
{
    widget->resize(twips(std::max(width, 0)), widget->height());
}

} // namespace hf
