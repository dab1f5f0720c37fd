#pragma once
#include <QWidget>

// The address map window: created at start-up, shown by "Address Map", hidden (not destroyed)
// when closed.
class TAddressSpaceForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 431;
    static constexpr int DesignHeight = 498;

    explicit TAddressSpaceForm(QWidget *parent = nullptr);
};
