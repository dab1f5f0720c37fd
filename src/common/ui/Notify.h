#pragma once
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QPropertyAnimation;

namespace common {

// Shows one self-closing notification: the title, a rule and the text, centred on the screen
// and stacked below the ones still on show. Returns at once.
void Notify(const QString &title, const QString &text);

} // namespace common

// One notification box. It closes itself after its display time and is then discarded.
class NotifyToast : public QFrame
{
    Q_OBJECT

public:
    struct Entry
    {
        QString title;
        QString text;
    };

    // How long each box stays on show, in milliseconds.
    static constexpr int DisplayTime = 3000;
    // How many of the latest notifications history() keeps.
    static constexpr int HistoryLimit = 100;

    NotifyToast(const QString &title, const QString &text);
    ~NotifyToast() override;

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    // The rich text the box renders: title, "<br /><hr /><br />", text.
    QString content() const;

    // The latest notifications (at most HistoryLimit), oldest first: a long session does not pile
    // up every message it ever showed.
    static const QList<Entry> &history();
    // How many notifications were shown since start-up; unlike history().size() it keeps counting.
    static qint64 shownCount();
    // The boxes on show now, oldest first.
    static QList<NotifyToast *> visibleToasts();

    // Builds the rich text of a box. Both texts are shown literally: a text that came from the
    // network or from the user cannot inject markup.
    static QString contentOf(const QString &title, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rollOut();
    static void restack();

    QString m_title;
    QString m_text;
    QLabel *m_label = nullptr;
    bool m_closing = false;
};
