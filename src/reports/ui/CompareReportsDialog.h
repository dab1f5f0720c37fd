#pragma once
#include "reports/ReportCompare.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

// "Compare with…": the earlier side is a stored report, the later one the list on show or
// another stored report of the same network. The choices and the comparison are the core's.
class CompareReportsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CompareReportsDialog(std::unique_ptr<ReportComparer> comparer, QWidget *parent = nullptr);
    ~CompareReportsDialog() override;

    // The chosen pair compared, reading the files now.
    reports::ReportComparison comparison() const;

private:
    void fillLater();

    std::unique_ptr<ReportComparer> m_comparer;
    QComboBox *m_earlier = nullptr;
    QComboBox *m_later = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_compare = nullptr;
};
