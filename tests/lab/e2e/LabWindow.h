#pragma once
#include "app/Engines.h"
#include "app/ui/QRVNUnit.h"
#include "common/ui/ErrorBox.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window on the lab with the real engines and a settings file of its own. Error boxes
// are collected in `errors` instead of shown, until the window is gone.
class LabWindow
{
public:
    LabWindow()
    {
        common::SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
        if (!m_settings.isValid())
            return; // never the user's own settings
        app::Engines engines = app::Engines::real();
        engines.settings.directory = m_settings.path();
        m_window = std::make_unique<TNetworkScannerForm>(std::move(engines));
    }
    ~LabWindow()
    {
        m_window.reset();
        common::SetErrorBoxPresenter(nullptr);
    }
    LabWindow(const LabWindow &) = delete;
    LabWindow &operator=(const LabWindow &) = delete;

    // Shows the window; false when it could not be (or its settings folder could not be made).
    bool show()
    {
        if (!m_window)
            return false;
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    TNetworkScannerForm &window() { return *m_window; }

    QStringList errors;

private:
    QTemporaryDir m_settings;
    std::unique_ptr<TNetworkScannerForm> m_window;
};
