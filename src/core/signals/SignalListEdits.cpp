/*
 * Keeps the signal grid as rows of texts and edits them without judging their values. The editing
 * methods hand their work to edit, which compares the rows before and after and puts the old ones
 * on the undo stack when they differ. undo and redo pass whole row lists between the two stacks
 * and rows_ through step. Apart from the class, readSignalRows reads the texts row by row for
 * display, while checkSignalRows gathers refusals over the list and gives out signals only when
 * there are none.
 */
#include "core/signals/SignalListEdits.h"

#include "core/access/Configuration.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalFields.h"
#include "foundation/Convert.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

// The texts compared piece by piece: runs of digits by their value, the rest without regard
// to letter case, so that 2 comes before 10 and 10.0.0.2 before 10.0.0.10.
int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            // One digit is kept so that "000" becomes "0" and not an empty run. "007" and "7"
            // count as equal.
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            // In runs of equal length the first digit that differs decides the value; 10 against 9
            // was already settled by length.
            if (const int c = x.compare(y); c != 0)
                return c;
            // Equal numbers can differ in length through leading zeros, so each text moves on by
            // its own run.
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one text has run out, and it comes first if the other has anything left: "P1"
    // against "P1a" gives 0 - 1 = -1.
    return int(a.size() - i > 0) - int(b.size() - j > 0);
}

bool inFields(int column)
{
    return column >= 0 && column < kSignalFieldCount;
}

SignalTexts textsOf(const SignalRow& row)
{
    SignalTexts texts;
    for (int f = 0; f < kSignalFieldCount; ++f)
        texts[std::size_t(f)] = row[std::size_t(f)];
    return texts;
}

} // namespace

bool isBlankSignalRow(const SignalRow& row)
{
    return std::all_of(row.begin(), row.end(), [](const QString& text) { return text.trimmed().isEmpty(); });
}

void SignalListEdits::load(const SignalList& signalList)
{
    rows_.clear();
    for (const Signal& s : signalList)
        rows_.push_back(signalTexts(s));
    // loaded_ is set only here, so undoing back to these rows makes changed() false again.
    loaded_ = rows_;
    undo_.clear();
    redo_.clear();
}

bool SignalListEdits::edit(const std::function<void(SignalRows&)>& action)
{
    // The whole list is copied, so an action may change any number of rows and still be taken back
    // in one step.
    SignalRows before = rows_;
    action(rows_);
    // An edit that changes nothing leaves both stacks alone, so the steps for Redo survive it.
    if (rows_ == before)
        return false;
    keep(undo_, std::move(before));
    redo_.clear();
    return true;
}

bool SignalListEdits::setText(int row, SignalField field, const QString& text)
{
    if (row < 0 || std::size_t(row) >= rows_.size())
        return false;
    return edit([&](SignalRows& rows) { rows[std::size_t(row)][std::size_t(field)] = text; });
}

bool SignalListEdits::addRow(int at)
{
    if (at < 0 || std::size_t(at) > rows_.size())
        return false;
    return edit([&](SignalRows& rows) { rows.insert(rows.begin() + at, SignalRow{}); });
}

bool SignalListEdits::deleteRows(int first, int last)
{
    // The range is cut to the rows there are: -1 to 9 on four rows deletes 0 to 3. On an empty
    // list last becomes -1 and nothing is done.
    first = std::max(first, 0);
    last = std::min(last, int(rows_.size()) - 1);
    if (first > last)
        return false;
    return edit([&](SignalRows& rows) { rows.erase(rows.begin() + first, rows.begin() + last + 1); });
}

std::optional<RowSpan> SignalListEdits::paste(const QString& text, GridCell from)
{
    QString block = text;
    block.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only one line end goes. A text ending in two keeps an empty last line, which empties the
    // start column's cell in that row.
    if (block.endsWith(QLatin1Char('\n')))
        block.chop(1);
    if (block.isEmpty() || from.row < 0 || std::size_t(from.row) > rows_.size() || !inFields(from.column))
        return std::nullopt;
    const QStringList lines = block.split(QLatin1Char('\n'));
    const int last = from.row + int(lines.size()) - 1;
    edit([&](SignalRows& rows) {
        // Rows are only added, never cut: three lines pasted at row 3 of a four-row list give last
        // = 5 and six rows.
        if (rows.size() <= std::size_t(last))
            rows.resize(std::size_t(last) + 1);
        for (int row = from.row; row <= last; ++row) {
            int column = from.column;
            for (const QString& cell : lines[row - from.row].split(QLatin1Char('\t'))) {
                if (!inFields(column))
                    break;
                rows[std::size_t(row)][std::size_t(column++)] = cell;
            }
        }
    });
    // The span is returned even when the pasted texts were already there and edit kept no step.
    return RowSpan{from.row, last};
}

bool SignalListEdits::clear(CellBlock block)
{
    return edit([&](SignalRows& rows) {
        for (int row = std::max(block.top, 0); row <= block.bottom && std::size_t(row) < rows.size(); ++row)
            for (int column = std::max(block.left, 0); column <= block.right && inFields(column); ++column)
                rows[std::size_t(row)][std::size_t(column)].clear();
    });
}

bool SignalListEdits::sortBy(SignalField field, bool ascending)
{
    const auto f = std::size_t(field);
    return edit([&](SignalRows& rows) {
        std::stable_sort(rows.begin(), rows.end(), [&](const SignalRow& a, const SignalRow& b) {
            // Equal texts must give false in both directions, as stable_sort requires; negating
            // the ascending test to get descending would break that.
            const int c = naturalCompare(a[f], b[f]);
            return ascending ? c < 0 : c > 0;
        });
    });
}

bool SignalListEdits::replace(const SignalList& signalList)
{
    return edit([&](SignalRows& rows) {
        rows.clear();
        for (const Signal& s : signalList)
            rows.push_back(signalTexts(s));
    });
}

bool SignalListEdits::append(const SignalList& signalList)
{
    return edit([&](SignalRows& rows) {
        for (const Signal& s : signalList)
            rows.push_back(signalTexts(s));
    });
}

bool SignalListEdits::undo()
{
    return step(undo_, redo_, rows_);
}

bool SignalListEdits::redo()
{
    return step(redo_, undo_, rows_);
}

bool SignalListEdits::step(std::vector<SignalRows>& from, std::vector<SignalRows>& to, SignalRows& rows)
{
    if (from.empty())
        return false;
    // The current rows go to the other stack in exchange for the latest kept ones, so the entry is
    // popped only after its rows have been moved out.
    keep(to, std::exchange(rows, std::move(from.back())));
    from.pop_back();
    return true;
}

void SignalListEdits::keep(std::vector<SignalRows>& steps, SignalRows rows)
{
    steps.push_back(std::move(rows));
    if (steps.size() > MaxSteps)
        steps.erase(steps.begin());
}

QString SignalListEdits::blockText(CellBlock block) const
{
    QString text;
    for (int row = std::max(block.top, 0); row <= block.bottom && std::size_t(row) < rows_.size(); ++row) {
        QStringList cells;
        for (int column = std::max(block.left, 0); column <= block.right && inFields(column); ++column)
            cells << rows_[std::size_t(row)][std::size_t(column)];
        // The line feed after the last row is the one paste chops, so a copied block of two rows
        // pastes as two and not three.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

std::vector<SignalRowRead> readSignalRows(const SignalRows& rows, const Configuration* placedOn,
                                          const MessageTable& messages)
{
    std::vector<SignalRowRead> reads(rows.size());
    QHash<QString, std::size_t> firstRowOf; // by the name as earlierSameName compares it
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SignalRowRead& read = reads[i];
        // A blank row keeps its empty entry, so reads[i] belongs to rows[i].
        if (isBlankSignalRow(rows[i]))
            continue;
        Expected<Signal, std::vector<SignalFault>> signal = signalOf(textsOf(rows[i]), messages);
        if (signal)
            read.signal = std::move(*signal);
        else
            read.faults = signal.error();
        const QString name = trimControl(rows[i][std::size_t(SignalField::Name)]);
        const QString folded = name.toCaseFolded();
        // Names come from the texts, so a row with other faults still counts as the first holder.
        // A repeated name adds a fault but leaves the signal, so a row can have both and is still
        // placed.
        if (const auto first = firstRowOf.constFind(folded); !name.isEmpty() && first != firstRowOf.cend())
            read.faults.push_back(
                {SignalField::Name, messages.msg(Msg::SignalNameTwiceInFile).arg(name, QString::number(*first + 1))});
        else if (!name.isEmpty())
            firstRowOf.insert(folded, i);
        if (read.signal && placedOn) {
            read.place = placeSignal(*read.signal, *placedOn);
            read.plcAddress = signalPlcAddress(*read.signal, *read.place);
        }
    }
    return reads;
}

SignalRowsCheck checkSignalRows(const SignalRows& rows, const Configuration* placedOn, const MessageTable& messages)
{
    SignalRowsCheck check;
    SignalList signalList;
    std::vector<std::size_t> signalRows; // the row of each signal read
    bool allRead = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isBlankSignalRow(rows[i]))
            continue;
        Expected<Signal, std::vector<SignalFault>> signal = signalOf(textsOf(rows[i]), messages);
        if (!signal) {
            allRead = false;
            // The heading messages must follow SigWinHeading in SignalField order for this sum to
            // find the right one.
            for (const SignalFault& fault : signal.error())
                check.refusals << messages.msg(Msg::SigWinRowFault)
                                      .arg(QString::number(i + 1), messages.msg(Msg::SigWinHeading + int(fault.field)),
                                           fault.text);
            continue;
        }
        signalList.push_back(std::move(*signal));
        // Blank and unreadable rows are not in signalList, so its index is not the row: with row 1
        // blank, rows 0 and 2 give signalRows 0, 2, and signal 1 is reported as row 3.
        signalRows.push_back(i);
    }
    const std::vector<std::optional<std::size_t>> earlier = earlierSameName(signalList);
    for (std::size_t k = 0; k < signalList.size(); ++k)
        if (earlier[k])
            check.refusals << messages.msg(Msg::SigWinRowFault)
                                  .arg(QString::number(signalRows[k] + 1),
                                       messages.msg(Msg::SigWinHeading + int(SignalField::Name)),
                                       messages.msg(Msg::SignalNameTwiceInFile)
                                           .arg(signalList[k].name, QString::number(signalRows[*earlier[k]] + 1)));
    if (placedOn) {
        // The signals that did read are checked even when other rows were refused, so both kinds
        // of refusal show together.
        const SignalCheck signalCheck = checkSignals(signalList, *placedOn, messages);
        check.refusals << signalCheck.refusals;
        check.warnings = signalCheck.warnings;
    }
    // The list is moved out last because the checks above still use it.
    if (allRead && check.refusals.isEmpty())
        check.signalList = std::move(signalList);
    return check;
}

} // namespace marvex
