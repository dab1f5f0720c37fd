#pragma once
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class RibbonTitleBar;
class TNetworkScannerForm;

// The options window: every user option as a control. Other windows and commands read the
// controls when they need them; changes take effect at once (no OK or Cancel). Closing hides it.
class TQRVNOptionsForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 500;
    static constexpr int DesignHeight = 360;

    explicit TQRVNOptionsForm(TNetworkScannerForm *mainForm, QWidget *parent = nullptr);

    // "Scan Every 1 Minute": runs the main window's timer while on.
    void TimeScanCheckClick();
    // "Show Ports": shows the host list's column at position 4 while on, hides it while off.
    void ShowPortsCheckClick();

    // --- Controls -------------------------------------------------------------------------
    RibbonTitleBar *OptionsHeader = nullptr;
    QTabWidget *OptionsPager = nullptr;
    QWidget *GeneralPage = nullptr;
    QWidget *DeviceTypesPage = nullptr;
    QWidget *PortScannerPage = nullptr;
    QWidget *MACLibraryPage = nullptr;

    QCheckBox *RefreshCheck = nullptr;
    QCheckBox *TimeScanCheck = nullptr;
    QCheckBox *ThoroughCheck = nullptr;
    QCheckBox *AltScanCheck = nullptr;
    QCheckBox *AlwaysScanPortsCheck = nullptr;
    QCheckBox *ExitButtonCheck = nullptr;

    QGroupBox *MACGroup = nullptr;
    QCheckBox *GetMACManufacturers = nullptr;
    QLabel *OUIPresentLabel = nullptr;
    QPushButton *GetUOIListButton = nullptr;

    QGroupBox *AppearanceGroup = nullptr;
    QComboBox *ThemeComboBox = nullptr;
    QCheckBox *SubTypesCheckBox = nullptr;
    QCheckBox *FullShadowCheck = nullptr;
    QCheckBox *removeoldresults = nullptr;
    QCheckBox *ShowPortsCheck = nullptr;

    QGroupBox *MACOUIGroupingGroup = nullptr;
    QCheckBox *MACOUIGrouping = nullptr;
    QSlider *MACOUILevel = nullptr;
    QLabel *MACOUILevelLabel = nullptr;

    QComboBox *LanguageComboBox = nullptr;

    QTreeWidget *DeviceTypesTree = nullptr;

    QTreeWidget *PortList = nullptr;
    QLineEdit *PortEdit = nullptr;
    QLineEdit *DescriptionEdit = nullptr;
    QPushButton *AddPortButton = nullptr;

    QTreeWidget *MACLibraryList = nullptr;
    QMenu *MACLibraryMenu = nullptr;
    QAction *MACLibraryRemove = nullptr;

private:
    QWidget *buildGeneralPage();
    QWidget *buildDeviceTypesPage();
    QWidget *buildPortScannerPage();
    QWidget *buildMACLibraryPage();
    void updateLevelLabel();

    QPointer<TNetworkScannerForm> m_main;
};
