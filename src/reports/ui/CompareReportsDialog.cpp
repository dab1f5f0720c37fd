/*
 * Builds the compare dialog around a ReportComparer that it owns. The earlier box lists each
 * stored report, with its comparer index as the item data. Each change of the earlier box refills
 * the later box from the comparer's laterChoices for that index. comparison() hands both item
 * indexes back to the comparer's compare. The note text and the Compare button's enabled state
 * follow whether the later box has any choice.
 */
#include "reports/ui/CompareReportsDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace reports;

CompareReportsDialog::CompareReportsDialog(std::unique_ptr<ReportComparer> comparer, QWidget *parent)
    : QDialog(parent), m_comparer(std::move(comparer))
{
    setObjectName(QStringLiteral("CompareReportsDialog"));
    setWindowTitle(tr("Compare Reports"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);

    // Makes one labelled combo box in grid row `row`. The buddy link lets the label's mnemonic
    // (&E, &L) move focus to the box.
    const auto box = [this, grid](const char *name, const QString &caption, int row) {
        auto *label = new QLabel(caption, this);
        auto *combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(name));
        // A screen reader on Linux reads a box by its current text and names it by its label.
        combo->setMinimumContentsLength(32);
        // The box stays at least 32 characters wide, however short or long the report labels are.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        return combo;
    };
    m_earlier = box("CompareEarlierBox", tr("&Earlier report"), 0);
    m_later = box("CompareLaterBox", tr("&Later report"), 1);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("CompareNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_compare = buttons->addButton(tr("&Compare"), QDialogButtonBox::AcceptRole);
    m_compare->setObjectName(QStringLiteral("CompareButton"));
    m_compare->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (int k = 0; k < m_comparer->storedCount(); ++k)
        m_earlier->addItem(m_comparer->label(k), k);
    // A negative preference falls back to the first report. With nothing stored the box stays
    // empty and its current data is invalid.
    m_earlier->setCurrentIndex(qMax(0, m_comparer->preferredEarlier()));
    // Connected only after the first selection is made, so the explicit fillLater below does the
    // single initial fill.
    connect(m_earlier, &QComboBox::currentIndexChanged, this, [this] { fillLater(); });
    fillLater();
    setTabOrder(m_earlier, m_later);
    setTabOrder(m_later, m_compare);
}

CompareReportsDialog::~CompareReportsDialog() = default;

void CompareReportsDialog::fillLater()
{
    m_later->clear();
    // -1 stands for an empty earlier box and is passed to laterChoices as it is.
    const int earlier = m_earlier->currentData().isValid() ? m_earlier->currentData().toInt() : -1;
    for (const int choice : m_comparer->laterChoices(earlier))
        m_later->addItem(m_comparer->label(choice), choice);
    QString note;
    // The note tells apart three states: nothing stored, no partner for the chosen report, or the
    // usual same-network rule.
    if (m_comparer->storedCount() == 0)
        note = QCoreApplication::translate("CompareReportsDialog", "No report is stored yet: save one first.");
    else if (m_later->count() == 0)
        note = QCoreApplication::translate("CompareReportsDialog", "Nothing else of this network to compare it with.");
    else
        note = QCoreApplication::translate("CompareReportsDialog",
                                           "Only reports of the same network are offered as the later one.");
    m_note->setText(note);
    // Without a later choice the Compare button cannot accept; Cancel still closes the dialog.
    m_compare->setEnabled(m_later->count() > 0);
}

ReportComparison CompareReportsDialog::comparison() const
{
    // If either box is empty, the comparer is not called; the result carries only an error
    // message.
    if (!m_earlier->currentData().isValid() || !m_later->currentData().isValid()) {
        ReportComparison none;
        none.error = QCoreApplication::translate("CompareReportsDialog",
                                                 "Choose two reports of one network to compare");
        return none;
    }
    // Reads the chosen indexes at call time, so the files are compared as they are now.
    return m_comparer->compare(m_earlier->currentData().toInt(), m_later->currentData().toInt());
}
