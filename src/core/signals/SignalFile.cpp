/*
 * Reads and writes the signal list as an XML document, one element a signal and one attribute a
 * field. Both writers go through buildDocument, so signalsXml and a saved file come from the same
 * tree. Loading collects an element's attributes into a text array, has signalOf read it, and
 * looks for repeated names once the list is complete. It stops at the first fault, so a caller
 * gets the whole list or an error.
 */
#include "core/signals/SignalFile.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalFields.h"
#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace marvex {

namespace {

const char* const kRoot = "Signals";
const char* const kElement = "Signal";

void buildDocument(XmlDocument& xml, const SignalList& signalList)
{
    xml.clear();
    pugi::xml_node root = xml.addRoot(kRoot);
    xml.addComment(ProductIdentity::versionComment());
    for (const Signal& signal : signalList) {
        pugi::xml_node node = root.append_child(kElement);
        const std::array<QString, kSignalFieldCount> texts = signalTexts(signal);
        for (int f = 0; f < kSignalFieldCount; ++f) {
            // Only Bit is left out when it has no value; an empty Units or Description is still
            // written.
            if (SignalField(f) == SignalField::Bit && !signal.bit)
                continue;
            XmlDocument::setAttribute(node, signalFieldName(SignalField(f)), texts[size_t(f)]);
        }
    }
}

} // namespace

Expected<SignalList, Error> loadSignals(const QString& path, const MessageTable& messages)
{
    if (!QFileInfo::exists(path))
        return SignalList{};
    XmlDocument xml;
    if (Result<> loaded = xml.loadFromFile(path); !loaded)
        return fail(Error{ErrorKind::FileUnreadable, loaded.error()});
    const QString file = QDir::toNativeSeparators(path);
    const pugi::xml_node root = xml.root();
    if (std::strcmp(root.name(), kRoot) != 0)
        return fail(Error{ErrorKind::InputRefused,
                          messages.msg(Msg::SignalFileRoot).arg(file, XmlDocument::textOf(root.name()))});

    SignalList signalList;
    std::size_t number = 0;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        // Comments, such as the version comment buildDocument writes, are passed over before the
        // count, so number is the element's place from 1.
        if (node.type() != pugi::node_element)
            continue;
        ++number;
        SignalTexts texts;
        // Read ahead of the attribute loop so that a refusal can name the signal even when the bad
        // attribute stands before Name.
        const std::optional<QString> name = XmlDocument::attribute(node, signalFieldName(SignalField::Name));
        auto refused = [&](const QString& attribute, const QString& what) {
            return Error{ErrorKind::InputRefused,
                         messages.msg(Msg::SignalFileFault)
                             .arg(file, QString::number(number), name.value_or(QString()), attribute, what)};
        };
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const QString attribute = XmlDocument::textOf(a.name());
            const std::optional<SignalField> field = signalFieldOf(attribute);
            // signalFieldOf ignores letter case, but the file must spell the name exactly: "scale"
            // finds Scale and is still refused.
            if (!field || attribute != QLatin1String(signalFieldName(*field)))
                return fail(refused(attribute, messages.msg(Msg::SignalFileUnknownAttribute)));
            texts[size_t(*field)] = XmlDocument::textOf(a.value());
        }
        Expected<Signal, std::vector<SignalFault>> signal = signalOf(texts, messages);
        if (!signal) {
            // signalOf fails only with at least one fault, so front() exists.
            const SignalFault& first = signal.error().front();
            return fail(refused(QLatin1String(signalFieldName(first.field)), first.text));
        }
        signalList.push_back(std::move(*signal));
    }
    const std::vector<std::optional<std::size_t>> earlier = earlierSameName(signalList);
    for (std::size_t i = 0; i < signalList.size(); ++i) {
        // Each element counted above added one signal or ended the load, so i + 1 is the element's
        // number.
        if (earlier[i])
            return fail(Error{ErrorKind::InputRefused,
                              messages.msg(Msg::SignalFileFault)
                                  .arg(file, QString::number(i + 1), signalList[i].name,
                                       QLatin1String(signalFieldName(SignalField::Name)),
                                       messages.msg(Msg::SignalNameTwiceInFile)
                                           .arg(signalList[i].name, QString::number(*earlier[i] + 1)))});
    }
    return signalList;
}

QByteArray signalsXml(const SignalList& signalList)
{
    XmlDocument xml;
    buildDocument(xml, signalList);
    return xml.toBytes();
}

Result<> saveSignals(const QString& path, const SignalList& signalList)
{
    XmlDocument xml;
    buildDocument(xml, signalList);
    return xml.saveToFile(path);
}

} // namespace marvex
