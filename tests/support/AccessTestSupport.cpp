/*
 * Compares two XML documents node by node and builds small access inputs for tests: request rows,
 * a parameter file and hardware parameters. sameXml parses both texts and hands their document
 * nodes to compareNodes, which recurses and returns the first difference with a path made by
 * describe. The row helpers write through setRow, so a test can fill a valid row first and then
 * spoil single fields.
 */
#include "AccessTestSupport.h"

#include "TestSupport.h"

#include <pugixml.hpp>

namespace marvex::test {

namespace {

// Walks from the node up to the document, putting each step in front. The index is zero-based and
// counts earlier siblings of every kind, so the second child of the root element reads like
// "/GeneralParameter[0]/Port[1]".
std::string describe(pugi::xml_node n)
{
    std::string path;
    for (pugi::xml_node p = n; p && p.type() != pugi::node_document; p = p.parent()) {
        int index = 0;
        for (pugi::xml_node s = p.previous_sibling(); s; s = s.previous_sibling())
            ++index;
        std::string step = "/";
        step += p.name()[0] ? p.name() : "#node";
        step += "[" + std::to_string(index) + "]";
        path.insert(0, step);
    }
    return path;
}

::testing::AssertionResult compareNodes(pugi::xml_node e, pugi::xml_node a)
{
    if (e.type() != a.type())
        return ::testing::AssertionFailure() << describe(e) << ": node kind differs";
    if (std::string(e.name()) != a.name())
        return ::testing::AssertionFailure() << describe(e) << ": name " << a.name() << " instead of " << e.name();
    if (std::string(e.value()) != a.value())
        return ::testing::AssertionFailure()
               << describe(e) << ": value \"" << a.value() << "\" instead of \"" << e.value() << "\"";
    pugi::xml_attribute ea = e.first_attribute();
    pugi::xml_attribute aa = a.first_attribute();
    for (; ea && aa; ea = ea.next_attribute(), aa = aa.next_attribute()) {
        if (std::string(ea.name()) != aa.name() || std::string(ea.value()) != aa.value())
            return ::testing::AssertionFailure() << describe(e) << ": attribute " << aa.name() << "=\"" << aa.value()
                                                 << "\" instead of " << ea.name() << "=\"" << ea.value() << "\"";
    }
    // The loop ends when either list runs out, so an attribute left on one side means a longer
    // list there.
    if (ea || aa)
        return ::testing::AssertionFailure()
               << describe(e) << ": attribute count differs at " << (ea ? ea.name() : aa.name());
    pugi::xml_node ec = e.first_child();
    pugi::xml_node ac = a.first_child();
    for (; ec && ac; ec = ec.next_sibling(), ac = ac.next_sibling()) {
        const auto r = compareNodes(ec, ac);
        if (!r)
            return r;
    }
    if (ec || ac)
        return ::testing::AssertionFailure() << describe(e) << ": child count differs at " << describe(ec ? ec : ac);
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult sameXml(const QByteArray& expected, const QByteArray& actual)
{
    // The default options drop comments and the declaration, so both flags are needed for a
    // difference there to show.
    constexpr unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration;
    pugi::xml_document e;
    pugi::xml_document a;
    if (!e.load_buffer(expected.constData(), size_t(expected.size()), options))
        return ::testing::AssertionFailure() << "expected document is not well-formed";
    if (!a.load_buffer(actual.constData(), size_t(actual.size()), options))
        return ::testing::AssertionFailure() << "actual document is not well-formed:\n" << actual.toStdString();
    // Starting at the document node also compares what stands beside the root element, such as the
    // trailing version comment.
    return compareNodes(e.root(), a.root());
}

::testing::AssertionResult loadedCompletely(const Expected<RequestTablesLoad, Error>& load)
{
    // The error case comes first because load->exists may only be read from a load that succeeded.
    if (!load)
        return ::testing::AssertionFailure()
               << (load.error().kind == ErrorKind::FileUnreadable ? "not read: " : "stopped: ")
               << load.error().text.toStdString();
    if (!load->exists)
        return ::testing::AssertionFailure() << "no sdo.xml";
    return ::testing::AssertionSuccess();
}

// Texts go in unescaped, so a caller must pass "&amp;amp;" for an ampersand.
void writeParGen(const QString& path, std::initializer_list<std::pair<const char*, const char*>> elements)
{
    QByteArray xml = "<GeneralParameter>";
    for (const auto& [name, text] : elements)
        xml += QByteArray("<") + name + ">" + text + "</" + name + ">";
    xml += "</GeneralParameter><!--SW_VERSION = 2.008-->";
    writeFile(path, xml);
}

void setRow(RequestTable& table, int row, const Fields& fields)
{
    for (const auto& [field, text] : fields)
        table.setText(row, field, QString::fromUtf8(text));
}

// Only 1 selects the DIP switch; 0, 2 or any other value gives the jumper. Fields not set here
// keep their defaults.
AccessParameters accessParameters(int hardType, int inBytes, int outBytes)
{
    AccessParameters p;
    p.hardware = hardType == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
    p.NByte_IN = inBytes;
    p.NByte_OUT = outBytes;
    return p;
}

// Overwrites every field listed, so changes meant to make the row invalid must come after this
// call.
void setValidRow(RequestTable& table, int row)
{
    setRow(table, row,
           {{R_Enable, "Y"},
            {R_IP, "192.168.1.10"},
            {R_Port, "502"},
            {R_Slave_ID, "1"},
            {R_Type, "Holding Register"},
            {R_Address_Mod, "0"},
            {R_NPoint, "1"},
            {R_PollTime, "1000"},
            {R_OnChange, "N"},
            {R_MaxError, "0"},
            {R_Address_Profi, "0"},
            {R_Bit, "0"},
            {R_Swap, "Y"},
            {R_Mnemonic, "m"}});
}

} // namespace marvex::test
