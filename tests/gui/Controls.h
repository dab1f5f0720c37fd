#pragma once
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// A window's control by its objectName: controls are the window's own, tests find them as a
// screen reader or a script would. A missing control fails the test.
template <class T>
T *Ctl(const QObject &window, const char *name)
{
    T *control = window.findChild<T *>(QLatin1String(name));
    if (!control)
        throw std::runtime_error(std::string("no control named ") + name);
    return control;
}
