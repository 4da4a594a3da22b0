/*
 * Plans the requests of a configuration anew so that they carry its signals, estimates the update
 * times and reports the difference. For each list, rows that must stay are set aside, the
 * remaining signals and rows are grouped by the settings a request shares, and each group is cut
 * into address ranges that are then laid into free bytes of the area. The plan is repeated with
 * more rows kept, or with a smaller gap, when something finds no room. The estimates rest on the
 * finished configurations, and the report pairs them by slave and by signal index.
 */
#include "core/plan/RequestPlanner.h"

#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalCodec.h"
#include "core/signals/SignalPlace.h"
#include "core/tables/ConfigurationDiff.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace marvex {

namespace {

// What the requests of one cut share.
struct CutKey {
    Ipv4Address slave;
    int port = kDefaultTcpPort;
    int unit = 1;
    RequestType type = RequestType::HoldingRegister;
    std::int64_t pollTimeMs = 0;
    std::int64_t maxErrors = 0;
    bool swap = false;
    bool onChange = false;

    auto tied() const
    {
        // Each field that two signals must agree on to share a request belongs in this tuple. One
        // left out would let the map put unlike requests into one group, where the settings of the
        // first would win.
        return std::make_tuple(slave.number(), port, unit, int(type), pollTimeMs, maxErrors, swap, onChange);
    }
    bool operator<(const CutKey& other) const { return tied() < other.tied(); }
};

// What a request must read: the addresses [start, end) of a signal, or of a row that holds no
// signal.
struct Item {
    int start = 0;
    int end = 0;
    int signal = -1;  // its index in the signal list, or -1 for a row
    int request = -1; // a row: its index among the list's requests
};

// One request in the making: the range [start, end) spans its items and may include addresses
// between them that no item needs.
struct Cut {
    CutKey key;
    int start = 0;
    int end = 0;
    std::vector<Item> items;
    int order = 0; // the lowest signal index it carries: the cuts are laid out in signal order
    // The first byte in the area, valid once place has returned true.
    int position = 0;

    bool carriesSignal() const
    {
        return std::any_of(items.begin(), items.end(), [](const Item& i) { return i.signal >= 0; });
    }
};

bool sameSlaveTable(const ModbusRequest& r, const Signal& s)
{
    return r.list == s.list && r.slave == s.slave && r.port == s.port && r.unit == s.unit
           && r.type == requestTypeOfTable(s.table);
}

// Whether the request reads at least one register or bit of the signal.
bool holdsPartOf(const ModbusRequest& r, const Signal& s)
{
    // Two half-open ranges overlap when each starts before the other ends. A signal at 100 of
    // width 2 overlaps a request at 101 (101 < 102), but not one at 102.
    return sameSlaveTable(r, s) && r.address < s.address + signalWidth(s) && s.address < r.address + r.points;
}

bool touchesHole(const ModbusHoleList& holes, const CutKey& key, int start, int end)
{
    const ModbusTable table = key.type == RequestType::CoilStatus      ? ModbusTable::Coil
                              : key.type == RequestType::InputStatus   ? ModbusTable::DiscreteInput
                              : key.type == RequestType::InputRegister ? ModbusTable::InputRegister
                                                                       : ModbusTable::HoldingRegister;
    // The range here excludes its end, while touches takes an inclusive one, hence end - 1.
    return std::any_of(holes.begin(), holes.end(), [&](const ModbusHole& h) {
        return h.touches(key.slave, key.port, key.unit, table, start, end - 1);
    });
}

const ModbusHole* holeOn(const ModbusHoleList& holes, const Signal& s)
{
    // The first match is enough, as one hole already makes the signal unreadable. The pointer
    // leads into the caller's list and holds as long as that list is unchanged.
    for (const ModbusHole& h : holes)
        if (h.touches(s.slave, s.port, s.unit, s.table, s.address, s.address + signalWidth(s) - 1))
            return &h;
    return nullptr;
}

int mostPoints(SdoList list, RequestType type, const AccessParameters& params)
{
    // The older hardware has its own, possibly lower, limit, so the smaller of the two counts
    // there.
    const int most = maxPoints(list, type);
    return params.dipSwitch() ? most : std::min(most, kOlderMaxPoints);
}

// The byte a value of that type must start at for the PLC to read it at its address: its size
// for the 32- and 64-bit numbers, 1 for the others.
int alignmentOf(const SignalType& type)
{
    switch (type.type) {
    case DataType::Int32:
    case DataType::UInt32:
    case DataType::Float32: return 4;
    case DataType::Int64:
    case DataType::UInt64:
    case DataType::Float64: return 8;
    default: return 1;
    }
}

// The bytes of an area that requests take, as intervals [first, last].
class AreaUse {
public:
    explicit AreaUse(int size)
        : size_(size)
    {
    }
    // Records the bytes without testing them: rows that stay keep their positions, even where they
    // overlap one another.
    void take(int first, int last) { used_.emplace_back(first, last); }
    bool free(int first, int bytes) const
    {
        // The bytes must lie wholly inside the area. With 244 bytes, 4 bytes at 240 fit and 4
        // bytes at 242 do not.
        if (first < 0 || first + bytes > size_)
            return false;
        return std::none_of(used_.begin(), used_.end(), [&](const std::pair<int, int>& u) {
            return first <= u.second && u.first <= first + bytes - 1;
        });
    }
    int size() const { return size_; }

private:
    int size_;
    std::vector<std::pair<int, int>> used_;
};

struct ListPlan {
    std::vector<RequestRow> rows;
    std::vector<PinnedRow> pinned;
    std::vector<UncarriedSignal> uncarried;
    std::set<int> rowsToKeep; // rows that joined a cut that found no room: plan again with them kept
};

// Plans one list. It holds references to the configuration, table, options and messages, so these
// must outlive it; plan changes none of them and can be called again with other kept rows or
// another gap.
class ListPlanner {
public:
    ListPlanner(SdoList list, const Configuration& before, const RequestTable& table, const PlanOptions& options,
                const MessageTable& messages)
        : list_(list)
        , before_(before)
        , table_(table)
        , options_(options)
        , messages_(messages)
        , requests_(before.requests(list))
        , params_(before.access)
    {
    }

    ListPlan plan(const std::set<int>& keptRows, int gap)
    {
        ListPlan result;
        const SignalList& signalList = before_.signalList;
        std::vector<ModbusRequest> kept;
        std::vector<bool> isKept(requests_.size(), false);
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const ModbusRequest& r = requests_[i];
            const bool pinned = std::find(options_.pinned.begin(), options_.pinned.end(), PinnedRow{list_, r.row})
                                != options_.pinned.end();
            // Three kinds of row are left alone: those the engineer pinned, those an earlier round
            // found must stay, and those that are not enabled.
            if (pinned || keptRows.count(r.row) || !r.enabled) {
                isKept[i] = true;
                kept.push_back(r);
            }
        }
        // The signals of the list that no pinned row carries, and the rows that hold a part of
        // one: those are planned anew.
        std::vector<int> toPlan;
        std::vector<bool> replaced(requests_.size(), false);
        for (std::size_t s = 0; s < signalList.size(); ++s) {
            const Signal& signal = signalList[s];
            // Only the kept rows are asked here. A signal carried by a row that may still change
            // is planned again, so its request can be joined with others.
            if (signal.list != list_ || placeSignal(signal, kept).state == SignalState::Carried)
                continue;
            toPlan.push_back(int(s));
            // Every row holding a part of the signal is marked, so a signal split over two rows
            // replaces both. Replaced rows are not copied into the result; the new cuts take over
            // their signals.
            for (std::size_t i = 0; i < requests_.size(); ++i)
                if (!isKept[i] && holdsPartOf(requests_[i], signal))
                    replaced[i] = true;
        }

        std::map<CutKey, std::vector<Item>> groups;
        std::map<CutKey, int> groupOrder;
        for (int s : toPlan) {
            const Signal& signal = signalList[std::size_t(s)];
            std::optional<CutKey> key = keyOf(signal, replaced, result.uncarried);
            if (!key)
                continue;
            groups[*key].push_back({signal.address, signal.address + signalWidth(signal), s, -1});
        }
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            if (isKept[i] || replaced[i])
                continue;
            const ModbusRequest& r = requests_[i];
            // A row that holds no signal still joins a group, so that a cut with the same settings
            // can take over its addresses and save a request.
            groups[keyOfRequest(r)].push_back({r.address, r.address + r.points, -1, int(i)});
        }

        std::vector<Cut> cuts;
        std::set<int> stays; // rows that hold no signal and join no cut that carries one
        for (auto& [key, items] : groups) {
            for (Cut& cut : cutInto(key, items, gap)) {
                // A cut made of rows alone brings no signal, so its rows go back to staying as
                // they are instead of being merged.
                if (cut.carriesSignal()) {
                    cuts.push_back(std::move(cut));
                    continue;
                }
                for (const Item& item : cut.items)
                    stays.insert(requests_[std::size_t(item.request)].row);
            }
        }
        // The map yields the groups by slave number and settings. Sorting by the lowest signal
        // index gives the signals listed first the first choice of bytes and rows.
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.order < b.order; });

        // The rows that stay as they are, in their order.
        std::vector<const ModbusRequest*> staying;
        // The staying rows take their bytes before any cut is placed, since their positions are
        // fixed. Bytes of replaced rows are not taken and so are free for the new requests.
        AreaUse area(params_.areaSize(list_));
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const ModbusRequest& r = requests_[i];
            if (isKept[i] || stays.count(r.row)) {
                staying.push_back(&r);
                area.take(r.position, r.lastByte());
            }
        }
        std::vector<int> disabled; // rows the image does not take
        // These rows take no bytes of the area but still fill rows of the table, so they count
        // against the room below.
        for (int row = 1; row <= table_.listLength(); ++row)
            if (!isRowChecked(table_, row, params_))
                disabled.push_back(row);

        // Rows left for new requests: with 512 rows, 10 staying and 2 disabled there is room for
        // 500.
        int room = RequestTable::MaxRows - int(staying.size()) - int(disabled.size());
        std::vector<ModbusRequest> planned;
        for (Cut& cut : cuts) {
            const ModbusRequest request = requestOf(cut);
            // The room is tested first because place takes bytes when it succeeds; a cut without a
            // row must not use up area.
            const bool placed = room > 0 && place(cut, request, area);
            if (!placed) {
                const QString reason =
                    room > 0 ? messages_.msg(Msg::PlanSignalAreaFull).arg(listName()).arg(request.dataBytes())
                             : messages_.msg(Msg::PlanSignalListFull).arg(listName());
                // The signals of a cut without room are reported, but a row that had joined it
                // would be lost. Its number goes to the caller, which plans again with that row
                // kept.
                for (const Item& item : cut.items) {
                    if (item.signal >= 0)
                        result.uncarried.push_back({signalList[std::size_t(item.signal)].name, reason});
                    else
                        result.rowsToKeep.insert(requests_[std::size_t(item.request)].row);
                }
                continue;
            }
            --room;
            ModbusRequest r = request;
            r.position = cut.position;
            planned.push_back(r);
        }

        for (const ModbusRequest* r : staying) {
            // Rows are numbered anew by their place in the result. The size after the append is
            // the new row number from 1, so a pinned row 7 that is the third to stay is returned
            // as 3.
            result.rows.push_back(table_.row(r->row));
            if (std::find(options_.pinned.begin(), options_.pinned.end(), PinnedRow{list_, r->row})
                != options_.pinned.end())
                result.pinned.push_back({list_, int(result.rows.size())});
        }
        for (ModbusRequest r : planned) {
            if (!params_.dipSwitch())
                r.pollTimeMs = kDefaultPlanPollTimeMs; // not read on this hardware; the file's default
            result.rows.push_back(requestRowOf(r));
        }
        // These come last, so the requests in use stand at the top of the table.
        for (int row : disabled)
            result.rows.push_back(table_.row(row));
        return result;
    }

private:
    QString listName() const
    {
        return messages_.msg(list_ == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList);
    }

    CutKey keyOfRequest(const ModbusRequest& r) const
    {
        // The values are given by position and must follow the order of the fields in CutKey.
        return {r.slave, r.port, r.unit, r.type, r.pollTimeMs, r.maxErrors, r.swap, r.onChange};
    }

    // The values of the signal's request: those of the first replaced row that holds part of
    // it, else the defaults; nullopt, with the reason, when no request can carry it.
    std::optional<CutKey> keyOf(const Signal& signal, const std::vector<bool>& replaced,
                                std::vector<UncarriedSignal>& uncarried) const
    {
        const RequestType type = requestTypeOfTable(signal.table);
        auto refuse = [&](const QString& reason) {
            uncarried.push_back({signal.name, reason});
            return std::nullopt;
        };
        // A table whose request type this list does not have cannot be served by any cut, so the
        // signal is refused before it reaches a group.
        if (!requestTypeOf(list_, QString::fromLatin1(requestTypeText(type))))
            return refuse(messages_.msg(Msg::PlanSignalWrongTable).arg(QLatin1String(modbusTableName(signal.table))));
        // Without DIP switch a signal is reachable on the default port with unit 1 alone.
        if (!params_.dipSwitch() && (signal.port != params_.defaultPort || signal.unit != 1))
            return refuse(messages_.msg(Msg::PlanSignalUnreachable).arg(params_.defaultPort));
        // A request never reads across a hole, so a signal that lies on one, even in part, can be
        // in no request.
        if (const ModbusHole* hole = holeOn(options_.holes, signal))
            return refuse(messages_.msg(Msg::PlanSignalOnHole).arg(holeText(*hole)));
        // The first matching row decides when several hold parts of the signal. Its poll time,
        // error limit, swap and on-change setting pass to the new request, so planning again keeps
        // what the engineer set.
        for (std::size_t i = 0; i < requests_.size(); ++i)
            if (replaced[i] && holdsPartOf(requests_[i], signal))
                return keyOfRequest(requests_[i]);
        // The settings not named here keep the defaults of CutKey: no errors, no swap, not on
        // change. The poll time stays 0 on the older hardware, where plan writes the default into
        // the row later.
        CutKey key{signal.slave, signal.port, signal.unit, type};
        if (params_.dipSwitch())
            key.pollTimeMs = kDefaultPlanPollTimeMs;
        return key;
    }

    // The items of one key cut into requests from the lowest address up.
    std::vector<Cut> cutInto(const CutKey& key, std::vector<Item>& items, int gapPoints) const
    {
        // The loop below looks at the last cut alone, so the items must come by rising start
        // address.
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });
        const bool bits = isBitRequestType(key.type);
        // For bits the gap is doubled: a gap of 4 lets a request skip 4 registers or 8 bits.
        const int gap = bits ? 2 * gapPoints : gapPoints;
        // A request longer than the area never finds room in it.
        const int area = params_.areaSize(list_);
        // The area in bytes is turned into points, 8 bits to a byte or one register to two bytes.
        // An area of 244 bytes holds at most 1952 bits or 122 registers.
        const int most = std::min(mostPoints(list_, key.type, params_), bits ? 8 * area : area / 2);
        std::vector<Cut> cuts;
        for (const Item& item : items) {
            // A row has no signal index; the largest int keeps it from lowering the order of a cut
            // it joins.
            const int order = item.signal >= 0 ? item.signal : std::numeric_limits<int>::max();
            if (!cuts.empty()) {
                Cut& cut = cuts.back();
                // An item may lie inside the cut already, so the end must not move back.
                const int end = std::max(cut.end, item.end);
                // With a gap of 4, a cut [100, 102) takes an item at [105, 107): 3 addresses are
                // skipped and the request grows to 7 points. An overlapping item gives a negative
                // distance and passes the gap test. The hole test covers the whole new range, so a
                // hole among the skipped addresses also prevents the join.
                if (item.start - cut.end <= gap && end - cut.start <= most
                    && !touchesHole(options_.holes, key, cut.start, end)) {
                    cut.end = end;
                    cut.items.push_back(item);
                    cut.order = std::min(cut.order, order);
                    continue;
                }
            }
            // A new cut is not tested against the holes: keyOf has refused the signals on one, so
            // only a row can start there. Nothing joins such a cut, and the row stays as it is.
            cuts.push_back({key, item.start, item.end, {item}, order});
        }
        return cuts;
    }

    ModbusRequest requestOf(const Cut& cut) const
    {
        ModbusRequest r;
        r.list = list_;
        r.slave = cut.key.slave;
        r.port = cut.key.port;
        r.unit = cut.key.unit;
        r.type = cut.key.type;
        r.address = cut.start;
        r.points = cut.end - cut.start;
        // The function code depends on the number of points, so the points must be set before it.
        // The position is left for plan to fill in once place has found one.
        r.function = functionCodeOf(list_, r.type, r.points);
        r.pollTimeMs = cut.key.pollTimeMs;
        r.maxErrors = cut.key.maxErrors;
        r.swap = cut.key.swap;
        r.onChange = cut.key.onChange;
        return r;
    }

    // Lays the cut at the first free bytes where the most of its wide values are aligned.
    bool place(Cut& cut, const ModbusRequest& request, AreaUse& area) const
    {
        const int bytes = request.dataBytes();
        const bool bits = request.bits();
        int best = -1;
        int bestScore = -1;
        // Registers start at even bytes, while bits may start at any byte.
        for (int p = 0; p + bytes <= area.size(); p += bits ? 1 : 2) {
            if (!area.free(p, bytes))
                continue;
            int score = 0;
            for (const Item& item : cut.items) {
                if (item.signal < 0 || bits)
                    continue;
                const int alignment = alignmentOf(before_.signalList[std::size_t(item.signal)].type);
                // Each register before the value moves it by two bytes. For a cut from 100 with a
                // Float32 at 101, position 0 puts the value at byte 2 and scores 0, while position
                // 2 puts it at byte 4 and scores 1. Types with alignment 1 score at every position
                // and so do not sway the choice.
                score += (p + 2 * (item.start - cut.start)) % alignment == 0 ? 1 : 0;
            }
            // The strict comparison keeps the lowest position among equals. Starting from -1 lets
            // a position be chosen even when no value is aligned there.
            if (score > bestScore) {
                best = p;
                bestScore = score;
            }
        }
        if (best < 0)
            return false;
        cut.position = best;
        // Taken at once, so that the next cut sees these bytes as used.
        area.take(best, best + bytes - 1);
        return true;
    }

    SdoList list_;
    const Configuration& before_;
    const RequestTable& table_;
    const PlanOptions& options_;
    const MessageTable& messages_;
    const std::vector<ModbusRequest>& requests_;
    AccessParameters params_;
};

QString flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

RequestRow requestRowOf(const ModbusRequest& r)
{
    // The values become the texts of a table row, which planRequests then reads back with
    // readRequestList like the rows that stayed.
    RequestRow row;
    row[R_Enable] = flag(r.enabled);
    row[R_IP] = r.slave.text();
    row[R_Port] = QString::number(r.port);
    row[R_Slave_ID] = QString::number(r.unit);
    row[R_Type] = QString::fromLatin1(requestTypeText(r.type));
    row[R_Address_Mod] = QString::number(r.address);
    row[R_NPoint] = QString::number(r.points);
    row[R_PollTime] = QString::number(r.pollTimeMs);
    // The on-change cell is filled for the write list alone; a read row leaves it as it was
    // created.
    if (r.list == SdoList::Write)
        row[R_OnChange] = flag(r.onChange);
    row[R_MaxError] = QString::number(r.maxErrors);
    row[R_Address_Profi] = QString::number(r.position);
    row[R_Bit] = QString::number(r.startBit);
    row[R_Swap] = flag(r.swap);
    row[R_Mnemonic] = r.mnemonic;
    return row;
}

RequestPlan planRequests(const Configuration& before, const RequestTable& read, const RequestTable& write,
                         const PlanOptions& options, const MessageTable& messages)
{
    RequestPlan plan;
    // The copy carries over the signal list and access parameters; the two request lists are
    // replaced below.
    plan.after = before;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        ListPlanner planner(list, before, list == SdoList::Read ? read : write, options, messages);
        // A row that joined a cut which found no room stays as it is; each round keeps more.
        auto planWith = [&](int gap) {
            std::set<int> kept;
            ListPlan planned = planner.plan(kept, gap);
            // The loop ends because kept rows never enter a cut: each round names rows not kept
            // before, and their number is limited.
            while (!planned.rowsToKeep.empty()) {
                kept.insert(planned.rowsToKeep.begin(), planned.rowsToKeep.end());
                planned = planner.plan(kept, gap);
            }
            return planned;
        };
        // The addresses a request skips take bytes of the area: where the area is too small
        // for the plan, the gap is halved until it fits.
        ListPlan planned = planWith(std::max(options.gap, 0));
        // A gap of 16 is followed by 8, 4, 2, 1 and 0, stopping as soon as every signal is
        // carried. Signals refused for another reason, such as a hole, keep the loop going down to
        // 0.
        for (int gap = std::max(options.gap, 0) / 2; !planned.uncarried.empty(); gap /= 2) {
            ListPlan narrower = planWith(gap);
            // A narrower gap wins only by carrying more signals. On a tie the wider one stays, as
            // it may need fewer requests.
            if (narrower.uncarried.size() < planned.uncarried.size())
                planned = std::move(narrower);
            if (gap == 0)
                break;
        }
        RequestTable& table = list == SdoList::Read ? plan.read : plan.write;
        // Table rows count from 1, the planned rows from 0. The list of the new configuration is
        // read back from this table, so that both describe the same requests.
        for (std::size_t i = 0; i < planned.rows.size(); ++i)
            table.row(int(i) + 1) = planned.rows[i];
        plan.uncarried.insert(plan.uncarried.end(), planned.uncarried.begin(), planned.uncarried.end());
        plan.pinned.insert(plan.pinned.end(), planned.pinned.begin(), planned.pinned.end());
        (list == SdoList::Read ? plan.after.read : plan.after.write) = readRequestList(table, before.access).requests;
    }
    return plan;
}

ConfigurationEstimate estimateUpdates(const Configuration& configuration, const EstimateOptions& options)
{
    // The unit is left out on purpose: units behind one address and port share the connection and
    // wait for each other.
    auto connection = [](const ModbusRequest& r) { return std::make_pair(r.slave.number(), r.port); };
    std::map<std::pair<std::uint32_t, int>, int> perConnection;
    // Both lists are counted before any time is worked out, since reads and writes take turns on
    // the same connection.
    for (SdoList list : {SdoList::Read, SdoList::Write})
        for (const ModbusRequest& r : configuration.requests(list))
            ++perConnection[connection(r)];
    auto updateOf = [&](const ModbusRequest& r) {
        const std::optional<double> measured = options.measured ? options.measured(r.slave, r.port) : std::nullopt;
        const double roundTrip = measured.value_or(options.roundTripMs);
        // A request comes round again after all requests of its connection, but not before its
        // poll time. Ten requests at 20 ms take 200 ms: a poll time of 100 gives 200, one of 500
        // gives 500.
        return std::max(double(r.pollTimeMs), perConnection[connection(r)] * roundTrip);
    };

    ConfigurationEstimate estimate;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        for (const ModbusRequest& r : configuration.requests(list)) {
            auto same = [&](const SlaveEstimate& e) {
                return e.slave == r.slave && e.port == r.port && e.unit == r.unit;
            };
            auto found = std::find_if(estimate.slaves.begin(), estimate.slaves.end(), same);
            // Inserting may move the elements, so the iterator is taken from what insert returns.
            if (found == estimate.slaves.end())
                found = estimate.slaves.insert(estimate.slaves.end(), SlaveEstimate{r.slave, r.port, r.unit});
            ++found->requests;
            found->bytes += r.dataBytes();
            // The cycle of a slave is that of its slowest request.
            found->cycleMs = std::max(found->cycleMs, updateOf(r));
        }
    }
    for (const Signal& s : configuration.signalList) {
        SignalEstimate e{s.name, std::nullopt};
        const SignalPlace place = placeSignal(s, configuration);
        // A signal that is not wholly carried keeps an empty time. For a carried one the first row
        // of its place gives the time.
        if (place.state == SignalState::Carried)
            for (const ModbusRequest& r : configuration.requests(s.list))
                if (r.row == place.rows.front())
                    e.updateMs = updateOf(r);
        // Added for carried and uncarried signals alike, so that index i here is signal i of the
        // list; planReport relies on it.
        estimate.signalEstimates.push_back(e);
    }
    return estimate;
}

std::vector<SlaveChange> slaveChanges(const ConfigurationEstimate& before, const ConfigurationEstimate& after)
{
    std::vector<SlaveChange> changes;
    // The after side starts with the defaults, so a slave that no longer has any request still
    // appears in the report.
    for (const SlaveEstimate& e : before.slaves)
        changes.push_back({e, SlaveEstimate{e.slave, e.port, e.unit}});
    for (const SlaveEstimate& e : after.slaves) {
        auto found = std::find_if(changes.begin(), changes.end(), [&](const SlaveChange& c) {
            return c.before.slave == e.slave && c.before.port == e.port && c.before.unit == e.unit;
        });
        // A slave that is new in the second estimate gets an empty before side and follows the
        // ones known from the first.
        if (found == changes.end())
            changes.push_back({SlaveEstimate{e.slave, e.port, e.unit}, e});
        else
            found->after = e;
    }
    return changes;
}

QStringList planReport(const RequestTable& read, const RequestTable& write, const Configuration& before,
                       const RequestPlan& plan, const ConfigurationEstimate& estimateBefore,
                       const ConfigurationEstimate& estimateAfter, const MessageTable& messages)
{
    QStringList lines = diffRequestLists(read, write, plan.read, plan.write, messages);
    if (lines.isEmpty())
        lines << messages.msg(Msg::PlanUnchanged);
    lines << messages.msg(Msg::PlanRequestCount)
                 .arg(before.read.size() + before.write.size())
                 .arg(plan.after.read.size() + plan.after.write.size());
    for (const SlaveChange& c : slaveChanges(estimateBefore, estimateAfter)) {
        const QString port =
            c.before.port == kDefaultTcpPort ? QString() : QLatin1Char(':') + QString::number(c.before.port);
        lines << messages.msg(Msg::PlanSlaveEstimate)
                     .arg(c.before.slave.text() + port)
                     .arg(c.before.unit)
                     .arg(c.before.requests)
                     .arg(c.before.bytes)
                     .arg(numberText(c.before.cycleMs))
                     .arg(c.after.requests)
                     .arg(c.after.bytes)
                     .arg(numberText(c.after.cycleMs));
    }
    auto ms = [](const std::optional<double>& v) { return v ? numberText(*v) : QStringLiteral("-"); };
    // One index serves the signal list and both estimates, so the estimates must come from
    // configurations with this same signal list in this order.
    for (std::size_t i = 0; i < before.signalList.size(); ++i) {
        const Signal& s = before.signalList[i];
        auto where = [&](const Configuration& c) {
            const QString plc = signalPlcAddress(s, placeSignal(s, c));
            return plc.isEmpty() ? messages.msg(Msg::PlanNotCarried) : plc;
        };
        // The texts go into one arg call, which fills the places in one pass. With chained calls,
        // a signal name containing "%2" would be filled in itself.
        lines << messages.msg(Msg::PlanSignalEstimate)
                     .arg(s.name, where(before), ms(estimateBefore.signalEstimates[i].updateMs), where(plan.after),
                          ms(estimateAfter.signalEstimates[i].updateMs));
    }
    return lines;
}

} // namespace marvex
