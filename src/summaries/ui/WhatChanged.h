#pragma once
#include "hostlist/HostListDiff.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// "What changed": the hosts that came, went, moved or changed between two lists, one row each,
// with a button that copies them as text.
class WhatChangedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WhatChangedDialog(QWidget *parent = nullptr);

    // `heading` says what was compared ("Since the last scan", "192.0.2.0: 12/01/26 and 12/13/26").
    void showChanges(const QString &heading, const QList<hostlist::HostChange> &changes);
    QString text() const { return m_text; }

private:
    QLabel *m_heading = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_copy = nullptr;
    QString m_text;
};
