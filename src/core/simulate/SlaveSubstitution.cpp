/*
 * Reads, applies and stores the rules that send one slave's requests to another host and port.
 * parseSlaveSubstitution and substitutionText are each other's inverse, and loading and saving use
 * them for a text file with one rule a line. targetOf takes the first rule that matches, so the
 * order of the list counts and is kept in the file.
 */
#include "core/simulate/SlaveSubstitution.h"

#include "core/image/ImageEncoding.h"
#include "core/lang/MessageTable.h"
#include "foundation/Files.h"

#include <QRegularExpression>

namespace marvex {

namespace {

std::optional<int> portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

} // namespace

Result<SlaveSubstitution> parseSlaveSubstitution(const QString& text, const MessageTable& messages)
{
    // Static, so the pattern is built once. The host may hold no space, colon or equals sign,
    // which keeps the split before the last port unambiguous but also rules out IPv6 addresses.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})(?::(\\d{1,5}))?=([^\\s:=]+):(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    const auto refused = [&] { return fail(messages.msg(Msg::SimSubstitutionForm).arg(text)); };
    if (!m.hasMatch())
        return refused();
    std::uint32_t octet[4];
    for (int i = 0; i < 4; ++i) {
        // Three digits can reach 999, so the pattern alone does not keep an octet within 255.
        const int value = m.captured(i + 1).toInt();
        if (value > 255)
            return refused();
        octet[i] = std::uint32_t(value);
    }
    // A port left out is captured as an empty string and becomes 502. A port that is written but
    // out of range, such as ":0", is refused and not replaced by the default.
    const std::optional<int> slavePort = m.captured(5).isEmpty() ? std::optional<int>(502) : portNumber(m.captured(5));
    const std::optional<int> port = portNumber(m.captured(7));
    if (!slavePort || !port)
        return refused();
    return SlaveSubstitution{image::ipNumber(octet[0], octet[1], octet[2], octet[3]), *slavePort, m.captured(6), *port};
}

SlaveTarget targetOf(std::uint32_t slaveIp, int port, const std::vector<SlaveSubstitution>& substitutions)
{
    for (const SlaveSubstitution& s : substitutions) {
        if (s.slaveIp == slaveIp && s.slavePort == port)
            return {s.host, s.port};
    }
    return {image::dottedIp(slaveIp), port};
}

QString substitutionText(const SlaveSubstitution& substitution)
{
    return QStringLiteral("%1:%2=%3:%4")
        .arg(image::dottedIp(substitution.slaveIp))
        .arg(substitution.slavePort)
        .arg(substitution.host)
        .arg(substitution.port);
}

std::vector<SlaveSubstitution> loadSubstitutions(const QString& path, const MessageTable& messages)
{
    std::vector<SlaveSubstitution> substitutions;
    // A few lines; anything larger is no file of ours.
    const Result<QByteArray> bytes = readWholeFile(path, ReadLimit{qint64{64} * 1024});
    // A read that fails for whatever reason gives an empty list and no error.
    if (!bytes)
        return substitutions;
    for (const QString& line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF line ending, which the pattern would
        // otherwise refuse.
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (Result<SlaveSubstitution> s = parseSlaveSubstitution(text, messages))
            substitutions.push_back(std::move(s).value());
    }
    return substitutions;
}

Result<> saveSubstitutions(const QString& path, const std::vector<SlaveSubstitution>& substitutions)
{
    // An empty list writes an empty file, which loads back as no substitutions.
    QByteArray bytes;
    for (const SlaveSubstitution& s : substitutions)
        bytes += substitutionText(s).toUtf8() + '\n';
    return writeFileAtomically(path, bytes);
}

} // namespace marvex
