#include "core/tables/ConfigurationDiff.h"

#include "core/image/DeviceImageDump.h"
#include "core/lang/MessageTable.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/tables/ConfigurationLists.h"

#include <algorithm>

namespace marvex {

namespace {

// The four texts go into one arg() call, which fills the places in a single pass. Chained calls
// would take a value holding "%1" for another place to fill.
QString changed(const MessageTable& messages, const QString& where, const QString& field, const QString& before,
                const QString& after)
{
    return messages.msg(Msg::DiffValue).arg(where, field, before, after);
}

// "name=value, name=value" of fields given as names and texts.
QString fieldsText(const QStringList& names, const QStringList& values)
{
    QStringList parts;
    // value(i) gives an empty text past the end of the list, so a list shorter than names shows
    // "name=" for the rest instead of reading out of bounds.
    for (qsizetype i = 0; i < names.size(); ++i)
        parts << names[i] + QLatin1Char('=') + values.value(i);
    return parts.join(QStringLiteral(", "));
}

// Compares two lists of named fields: the fields that differ, or one line for a side that
// lacks them.
void compareFields(QStringList& lines, const MessageTable& messages, const QString& where, const QStringList& names,
                   const QStringList* a, const QStringList* b)
{
    // A null pointer stands for a side that lacks the row or record, while an empty list would be
    // a side with empty values. At least one of a and b must be given, as the loop at the end
    // reads through both.
    if (a && !b) {
        lines << messages.msg(Msg::DiffRemoved).arg(where, fieldsText(names, *a));
        return;
    }
    if (b && !a) {
        lines << messages.msg(Msg::DiffAdded).arg(where, fieldsText(names, *b));
        return;
    }
    // Only the fields that differ give a line: with names x and y, a = 1, 2 and b = 1, 3, the one
    // line is for y, from 2 to 3.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (a->value(i) != b->value(i))
            lines << changed(messages, where, names[i], a->value(i), b->value(i));
}

Result<GeneralParameters> readParameters(const ActiveConfiguration& configuration)
{
    const Result<ParGenFile> file = ParGenFile::load(configuration.parGenPath());
    if (!file)
        return fail(file.error());
    return GeneralParameters::fromFile(*file);
}

} // namespace

Result<QStringList> diffConfigurations(const ActiveConfiguration& a, const ActiveConfiguration& b,
                                       const MessageTable& messages)
{
    const Result<GeneralParameters> parametersA = readParameters(a);
    if (!parametersA)
        return fail(parametersA.error());
    const Result<GeneralParameters> parametersB = readParameters(b);
    if (!parametersB)
        return fail(parametersB.error());
    const Result<ConfigurationLists> listsA = loadConfigurationLists(a, messages);
    if (!listsA)
        return fail(listsA.error());
    const Result<ConfigurationLists> listsB = loadConfigurationLists(b, messages);
    if (!listsB)
        return fail(listsB.error());

    QStringList lines;
    const auto elementsA = parametersA->elements();
    const auto elementsB = parametersB->elements();
    for (std::size_t i = 0; i < elementsA.size(); ++i)
        if (elementsA[i].second != elementsB[i].second)
            lines << changed(messages, QStringLiteral("ParGen.xml"), QLatin1String(elementsA[i].first),
                             elementsA[i].second, elementsB[i].second);

    lines << diffRequestLists(listsA->read, listsA->write, listsB->read, listsB->write, messages);
    return lines;
}

QStringList diffRequestLists(const RequestTable& readA, const RequestTable& writeA, const RequestTable& readB,
                             const RequestTable& writeB, const MessageTable& messages)
{
    QStringList lines;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        const RequestTable& tableA = list == SdoList::Read ? readA : writeA;
        const RequestTable& tableB = list == SdoList::Read ? readB : writeB;
        QStringList names;
        for (SdoField f : listAttributes(list))
            names << QLatin1String(kSdoAttribute[f]);
        const QString& listName = messages.msg(list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList);
        const int rows = std::max(tableA.listLength(), tableB.listLength());
        for (int r = 1; r <= rows; ++r) {
            const QStringList textsA = rowAttributeTexts(list, tableA.row(r));
            const QStringList textsB = rowAttributeTexts(list, tableB.row(r));
            compareFields(lines, messages, messages.msg(Msg::DiffRow).arg(listName).arg(r), names,
                          r <= tableA.listLength() ? &textsA : nullptr, r <= tableB.listLength() ? &textsB : nullptr);
        }
    }
    return lines;
}

QStringList diffImages(const DecodedImage& a, const DecodedImage& b, const MessageTable& messages)
{
    QStringList lines;
    // Indexed by the number of the layout, so the order here must follow the enumerators, and a
    // new layout needs an entry of its own.
    const QString layouts[] = {QStringLiteral("current"), QStringLiteral("older")};
    if (a.layout != b.layout)
        lines << changed(messages, messages.msg(Msg::DiffImage), QStringLiteral("layout"), layouts[int(a.layout)],
                         layouts[int(b.layout)]);

    auto namesOf = [](const DecodedRecord& r) {
        QStringList names;
        for (const DecodedField& f : r.fields)
            names << f.name;
        return names;
    };
    auto valuesOf = [](const DecodedRecord& r) {
        QStringList values;
        for (const DecodedField& f : r.fields)
            values << f.value;
        return values;
    };
    // Gives the first record of that name, as a pointer into the image's own records, or null. If
    // a name occurred twice in A, both records would be compared with the same one in B.
    auto find = [](const DecodedImage& image, const QString& name) -> const DecodedRecord* {
        for (const DecodedRecord& r : image.records)
            if (r.name == name)
                return &r;
        return nullptr;
    };
    // The records of A in their order, each with its match in B; then those only in B.
    for (const DecodedRecord& ra : a.records) {
        const DecodedRecord* rb = find(b, ra.name);
        const QStringList valuesA = valuesOf(ra);
        if (!rb) {
            compareFields(lines, messages, ra.name, namesOf(ra), &valuesA, nullptr);
            continue;
        }
        // Records of one name hold the same fields, unless the layouts differ.
        if (namesOf(ra) != namesOf(*rb)) {
            // With different field names the values cannot be paired by index, so the record is
            // reported twice: removed with the fields of A, then added with those of B.
            const QStringList valuesB = valuesOf(*rb);
            compareFields(lines, messages, ra.name, namesOf(ra), &valuesA, nullptr);
            compareFields(lines, messages, rb->name, namesOf(*rb), nullptr, &valuesB);
            continue;
        }
        const QStringList valuesB = valuesOf(*rb);
        compareFields(lines, messages, ra.name, namesOf(ra), &valuesA, &valuesB);
    }
    for (const DecodedRecord& rb : b.records) {
        if (!find(a, rb.name)) {
            const QStringList valuesB = valuesOf(rb);
            compareFields(lines, messages, rb.name, namesOf(rb), nullptr, &valuesB);
        }
    }
    return lines;
}

} // namespace marvex
