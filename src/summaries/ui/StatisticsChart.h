#pragma once
#include "summaries/Statistics.h"

#include <QWidget>

// A compact bar chart of some statistics groups (the device types and the vendors), drawn beside
// the statistics list: each group's largest counts as horizontal bars on one shared scale, so
// that bars of both groups compare. A screen reader gets every count as the accessible
// description, and the chart takes keyboard focus so that it can be reached.
class StatisticsChart : public QWidget
{
    Q_OBJECT

public:
    // Bars per group; the list beside the chart holds the rest.
    static constexpr int MaxBars = 8;

    struct Section
    {
        QString title;
        QList<summaries::ItemCount> counts;
    };

    explicit StatisticsChart(QWidget *parent = nullptr);

    void setSections(const QList<Section> &sections);
    const QList<Section> &sections() const { return m_sections; }

    // The accessible description: "Device Type: Router 2, Printer 1. MAC OUI: ..."
    static QString describe(const QList<Section> &sections);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int lineHeight() const;
    int contentHeight() const;

    QList<Section> m_sections;
};
