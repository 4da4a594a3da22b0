// signals.xml: what is written reads back the same; what cannot be read or is not valid is
// refused, naming the signal and the attribute.
#include "TestSupport.h"
#include "core/signals/SignalFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Sets a name, slave, address and FLOAT32 type; the other fields keep their defaults, and each
// caller changes what its signal is to cover. A caller that turns the type into BOOL of a register
// must also give a bit.
Signal sample(const char* name)
{
    Signal s;
    s.name = QString::fromUtf8(name);
    s.slave = Ipv4Address::of({192, 168, 1, 10});
    s.address = 100;
    s.type = {DataType::Float32, 0};
    return s;
}

SignalList mixedList()
{
    Signal temperature = sample("Boiler temperature");
    temperature.order = WordOrder::CDAB;
    temperature.scale = 0.1;
    temperature.offset = -273.15;
    temperature.units = QStringLiteral("°C");
    // Quotes, angle brackets and the ampersand have special meaning in XML, so this text comes
    // back whole only if the writer escapes them and the reader undoes it.
    temperature.description = QStringLiteral("flow, \"north\" <loop> & co");
    Signal alarm = sample("Alarm");
    alarm.list = SdoList::Write;
    alarm.port = 1502;
    alarm.unit = 0;
    alarm.table = ModbusTable::InputRegister;
    alarm.type = {DataType::Bool, 0};
    alarm.bit = 15;
    Signal label = sample("Label");
    label.type = {DataType::String, 8};
    label.address = 65528;
    Signal run = sample("Run");
    run.table = ModbusTable::Coil;
    // A coil is a single bit already, so this BOOL has no bit number, unlike the alarm in an input
    // register. That leaves one Bit attribute in the whole file.
    run.type = {DataType::Bool, 0};
    run.address = 0;
    return {temperature, alarm, label, run};
}

TEST(SignalFileTest, WritesAndReadsBackEverySignalExactly)
{
    TempWorkspace ws;
    const QString path = ws.path(QStringLiteral("signals.xml"));
    const SignalList list = mixedList();
    ASSERT_TRUE(saveSignals(path, list));
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("<Signals>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<!--SW_VERSION")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("Slave=\"192.168.1.10:1502\"")) << bytes.toStdString();
    EXPECT_EQ(bytes.count("Bit="), 1); // only the BOOL of a register has one

    const Expected<SignalList, Error> read = loadSignals(path, english());
    ASSERT_TRUE(read) << read.error().text.toStdString();
    EXPECT_EQ(*read, list);
    // The saved bytes equal the text made from the list read back, so loading and saving without
    // an edit leaves the content as it was.
    EXPECT_EQ(signalsXml(*read), bytes);
}

// An absent file loads as a success with an empty list, so a caller does not have to handle it as
// an error.
TEST(SignalFileTest, MissingFileIsNoSignals)
{
    TempWorkspace ws;
    const Expected<SignalList, Error> read = loadSignals(ws.path(QStringLiteral("signals.xml")), english());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST(SignalFileTest, RefusesWhatItCannotTake)
{
    TempWorkspace ws;
    const QString path = ws.path(QStringLiteral("signals.xml"));
    const QString file = QDir::toNativeSeparators(path);
    // Attributes left out here, such as Scale and Bit, are optional. The lambda below appends one
    // attribute to this text, so a refusal comes from that addition.
    const char* valid =
        R"(Name="T" List="read" Slave="10.0.0.1" Unit="1" Table="holding register" Address="0" Type="INT16")";
    struct Case {
        QByteArray xml;
        ErrorKind kind;
        QString text; // the error, after the file name
    };
    auto signal = [&](const char* attributes) {
        return QByteArray("<Signals><Signal ") + valid + ' ' + attributes + "/></Signals>";
    };
    // Broken XML counts as unreadable, and its empty text means that only the kind is compared;
    // well-formed XML with wrong content is refused as input. One error is given at a time: a
    // signal with only a Name lacks Slave and Type too, yet List alone is named. A repeated name
    // is reported at the second signal and points back to the first.
    const Case cases[] = {
        {"<Signals><Signal", ErrorKind::FileUnreadable, {}},
        {"<Other/>", ErrorKind::InputRefused, QStringLiteral(": the root element is Other, not Signals")},
        {signal("Scale=\"0\""), ErrorKind::InputRefused,
         QStringLiteral(", signal 1 (T), attribute Scale: a scale of 0 would make every value 0")},
        {signal("Scal=\"2\""), ErrorKind::InputRefused,
         QStringLiteral(", signal 1 (T), attribute Scal: no field of a signal has this name")},
        {signal("Bit=\"16\""), ErrorKind::InputRefused,
         QStringLiteral(", signal 1 (T), attribute Bit: \"16\" is not a bit: 0 to 15")},
        {"<Signals><Signal Name=\"T\"/></Signals>", ErrorKind::InputRefused,
         QStringLiteral(", signal 1 (T), attribute List: the value is missing")},
        {QByteArray("<Signals><Signal ") + valid + "/><Signal " + valid + "/></Signals>", ErrorKind::InputRefused,
         QStringLiteral(", signal 2 (T), attribute Name: the name T is already used by signal 1")},
    };
    for (const Case& c : cases) {
        writeFile(path, c.xml);
        const Expected<SignalList, Error> read = loadSignals(path, english());
        ASSERT_FALSE(read) << c.xml.toStdString();
        EXPECT_EQ(read.error().kind, c.kind) << c.xml.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(read.error().text, file + c.text);
        }
    }
}

} // namespace
} // namespace marvex::test
