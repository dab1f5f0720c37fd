#pragma once
#include "settings/Languages.h"

#include <QList>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class MACLibraryList;
class MacLibrary;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class RibbonTitleBar;
class OptionsStore;
class OuiDownloadController;
class Session;
namespace settings {

struct QrvnOptions;

} // namespace settings

// The options window: every user option as a control over the options store. A change goes into
// the store at once (no OK or Cancel) and everyone reads the store; a change made elsewhere (the
// settings file) shows here. Closing hides it. Its "MAC Library" page shows the run's MAC library,
// which it loads from the program directory while it is created (the main window writes it at
// close).
class TQRVNOptionsForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 500;
    static constexpr int DesignHeight = 360;

    TQRVNOptionsForm(OptionsStore &options, Session &session, MacLibrary &macLibrary, QWidget *parent = nullptr);

    // The vendor list's download and presence: "Get MAC OUI List" runs it (and is enabled only
    // once it is given), the label shows the list's presence.
    void setOuiDownload(OuiDownloadController *download);

    // Fills the language list from the translation files in `directory` (at creation: the
    // executable's directory) and selects entry 0.
    void fillLanguages(const QString &directory);
    const QList<settings::LanguageEntry> &languages() const { return m_languages; }

    // --- Controls -------------------------------------------------------------------------
    RibbonTitleBar *OptionsHeader = nullptr;
    QTabWidget *OptionsPager = nullptr;
    QWidget *GeneralPage = nullptr;
    QWidget *DeviceTypesPage = nullptr;
    QWidget *PortScannerPage = nullptr;
    QWidget *MACLibraryPage = nullptr;
    QWidget *HistoryPage = nullptr;

    QCheckBox *RefreshCheck = nullptr;
    QCheckBox *TimeScanCheck = nullptr;
    QCheckBox *ThoroughCheck = nullptr;
    QCheckBox *AltScanCheck = nullptr;
    QCheckBox *AlwaysScanPortsCheck = nullptr;
    QCheckBox *ExitButtonCheck = nullptr;
    QCheckBox *ArpOnlyCheck = nullptr;     // "List hosts that ignore ping"
    QCheckBox *DeviceNamesCheck = nullptr; // "Ask devices for their names"

    QGroupBox *SweepGroup = nullptr;
    QSpinBox *SweepRateSpin = nullptr;
    QCheckBox *AdaptiveWaitCheck = nullptr;
    QSpinBox *AdaptiveFloorSpin = nullptr;
    QSpinBox *AdaptiveFactorSpin = nullptr;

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
    QPushButton *RemovePortButton = nullptr;
    QAction *RemovePortAction = nullptr; // the list's context menu and its Delete key

    ::MACLibraryList *MACLibraryList = nullptr;

    // "History" page: the record of every scan and the alerts for new devices.
    QCheckBox *RecordScansCheck = nullptr;
    QLineEdit *HistoryDatabaseEdit = nullptr; // empty: the default file (its path shows as placeholder)
    // Shows the database without its password; a password typed here replaces it (empty: unchanged).
    QLineEdit *HistoryPasswordEdit = nullptr;
    QLineEdit *SiteNameEdit = nullptr;
    QSpinBox *KeepDaysSpin = nullptr; // 0 shows "forever"
    QCheckBox *NewDevicesAlertCheck = nullptr;
    QCheckBox *NewDevicesMailCheck = nullptr;
    QLineEdit *AlertAddressEdit = nullptr;

private:
    QWidget *buildGeneralPage();
    QWidget *buildDeviceTypesPage();
    QWidget *buildPortScannerPage();
    QWidget *buildMACLibraryPage();
    QWidget *buildHistoryPage();
    void loadMacLibrary();
    void updateLevelLabel();
    void bindControls();
    QList<QPair<QCheckBox *, bool settings::QrvnOptions::*>> flagBoxes() const;
    QList<QPair<QSpinBox *, int settings::QrvnOptions::*>> numberBoxes() const;
    void showAdaptiveWait();
    void showOptions(const settings::QrvnOptions &options);
    // "Port Scanner" page: "Add Port", "Remove", and a header click that sorts the port list.
    // The page shows the entries sorted by the column last clicked (by port number until then);
    // each row keeps the position of its entry in the list the scan walks.
    void AddPortButtonClick();
    void RemovePortClick();
    void PortListHeaderClick(int column);
    void showPorts(const QList<QStringList> &ports);
    void updatePortActions();
    int m_portSortColumn = -1; // -1 until the user sorts the list
    bool m_portSortDescending = false;
    void LanguageComboBoxChange(int index);
    void showVendorListState();

protected:
    void changeEvent(QEvent *event) override;

private:
    OptionsStore &m_options;
    Session &m_session;
    MacLibrary &m_macLibrary;
    QList<settings::LanguageEntry> m_languages;
    bool m_vendorListPresent = false;
};
