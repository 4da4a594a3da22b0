// The files of the PLC variable list for a sample configuration, against fixtures: PLCopen XML
// element by element and valid against its schema, the declarations and the CSV tag table
// byte for byte, the .xlsx tag table read back through LibreOffice Calc.
#include "AccessTestSupport.h"
#include "ImageTestSupport.h"
#include "PlcTestSupport.h"
#include "XmlCompare.h"
#include "core/plc/PlcFiles.h"
#include "core/signals/SignalCodec.h"
#include "core/tables/ConfigurationLists.h"
#include "core/tables/Csv.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The sample's files were written at 2027-01-15 08:00 UTC with base addresses 256 and 64.
const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1800000000, QTimeZone::utc());
// The first number is the start of the input area, the second that of the output area. Position 0
// of a read row is therefore input byte 256, written %IW128 where words are counted and %IW256
// where bytes are; position 0 of a write row is output byte 64, written %QW32 or %QW64.
constexpr PlcBases kBases{256, 64};

// The declarations put inside a resource as README's "Compiling the st declarations" says.
QString inResource(const QByteArray& declarations, const QString& configuration)
{
    // The names given here, such as Gateway_CPU, Cyclic and Main, count as names of the
    // configuration too. A variable of the same name is then a clash that ConfigurationReader
    // reports.
    return QStringLiteral("CONFIGURATION %1\r\n    RESOURCE Gateway_CPU ON PLC\r\n").arg(configuration)
           + QString::fromUtf8(declarations)
           + QStringLiteral("        TASK Cyclic (INTERVAL := T#10MS, PRIORITY := 1);\r\n"
                            "        PROGRAM Main WITH Cyclic : MainProgram;\r\n"
                            "    END_RESOURCE\r\nEND_CONFIGURATION\r\n");
}

// Reads a configuration of global declarations in a resource as a compiler's grammar takes it:
// comments closed and not nested, each block with declarations, every name an identifier that
// is no reserved word and no other name of the configuration (letter case aside), no two
// variables at one address. The text of the first fault; empty when there is none.
class ConfigurationReader {
public:
    // Takes out the comments and splits the rest into tokens. Faults in comments are noted here;
    // those in the grammar are found later by fault().
    explicit ConfigurationReader(const QString& text)
    {
        QString code;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.mid(i, 2) != QLatin1String("(*")) {
                code += text[i];
                continue;
            }
            // The search starts behind the opening mark, so that the star of "(*)" does not open
            // and close a comment at once.
            const qsizetype end = text.indexOf(QLatin1String("*)"), i + 2);
            if (end < 0)
                fault_ = QStringLiteral("a comment is not closed");
            else if (text.mid(i + 2, end - i - 2).contains(QLatin1String("(*")))
                fault_ = QStringLiteral("a comment opens inside a comment");
            // Nothing can be read behind an open comment. The token list stays empty, and fault()
            // returns the fault noted above without parsing.
            if (end < 0)
                return;
            // A space takes the comment's place, so that the words on its two sides do not run
            // together into one token.
            code += QLatin1Char(' ');
            // Stops on the closing bracket; the step of the loop then moves past it.
            i = end + 1;
        }
        // The order of the alternatives matters. Addresses, times, strings and numbers with a
        // prefix come before plain words, so that T#10MS or LREAL#-20.0 stays one token. A decimal
        // number needs a digit after its point, so 0..1 falls into 0, .. and 1. The last
        // alternative takes any other character by itself, so a stray sign becomes a token that
        // the grammar refuses and is not skipped.
        static const QRegularExpression kToken(QStringLiteral(
            R"(%[IQ][XBWDL]?\d+(\.\d+)?|T#\w+|'[^']*'|\d+#[0-9A-F]+|[A-Z]+#-?\d+\.\d+(E[+-]?\d+)?|\d+\.\d+(E[+-]?\d+)?|[A-Za-z_]\w*|\d+|:=|\.\.|<>|>=|\S)"));
        for (auto it = kToken.globalMatch(code); it.hasNext();)
            tokens_ << it.next().captured();
    }

    // Parses the tokens unless the constructor has already found a fault. Parsing moves at_ to the
    // end, so this is called once for a reader; a second call would look for CONFIGURATION behind
    // the last token.
    QString fault()
    {
        if (fault_.isEmpty())
            configuration();
        return fault_;
    }

private:
    // Walks the grammar from the top. The chains of && serve as statements: a step that fails
    // notes the fault and the steps behind it are not tried.
    void configuration()
    {
        // Functions have to come first, as a function block behind CONFIGURATION would be met
        // where VAR_GLOBAL or TASK is expected.
        while (fault_.isEmpty() && next() == QLatin1String("FUNCTION"))
            function();
        // The configuration and the resource declare their names and use name(). The type of the
        // resource is just referred to, so identifier() is enough.
        word("CONFIGURATION") && name() && word("RESOURCE") && name() && word("ON") && identifier();
        while (fault_.isEmpty() && next() == QLatin1String("VAR_GLOBAL")) {
            ++at_;
            // An empty block is refused by a check of its own, because the loop below would pass
            // over it without a word.
            if (next() == QLatin1String("END_VAR"))
                fault_ = QStringLiteral("an empty VAR_GLOBAL block");
            // The loop ends at the end of the text too: the next token is then empty,
            // declaration() refuses it, and the fault stops the loop.
            while (fault_.isEmpty() && next() != QLatin1String("END_VAR"))
                declaration();
            word("END_VAR");
        }
        // The task is declared by name(), so the mention behind WITH must go through identifier();
        // name() would refuse it as declared twice. The time has to be in milliseconds, as T#10MS
        // is.
        word("TASK") && name() && word("(") && word("INTERVAL") && word(":=") && time() && word(",") && word("PRIORITY")
            && word(":=") && number() && word(")") && word(";") && word("PROGRAM") && name() && word("WITH")
            && identifier() && word(":") && identifier() && word(";") && word("END_RESOURCE")
            && word("END_CONFIGURATION");
        // A text can be right up to its end and still have something behind it.
        if (fault_.isEmpty() && at_ != tokens_.size())
            fault_ = QStringLiteral("text after END_CONFIGURATION: ") + next();
    }

    // Reads one variable of a global block: name, AT, address, type, semicolon.
    void declaration()
    {
        if (!(name() && word("AT")))
            return;
        // Addresses are compared as they are spelled, so a second variable at %IW0 is refused.
        if (!next().startsWith(QLatin1Char('%')) || addresses_.contains(next())) {
            refuse("a free address");
            return;
        }
        addresses_.insert(tokens_[at_++]);
        word(":");
        // An array at an address may consist of WORD alone here, unlike the arrays inside
        // functions, which take any type that type() knows.
        if (next() == QLatin1String("ARRAY"))
            word("ARRAY") && word("[") && number() && word("..") && number() && word("]") && word("OF") && word("WORD");
        else if (kTypes.contains(next()))
            ++at_;
        else
            refuse("a type");
        // After a refused type this step fails as well, but refuse() keeps the earlier and more
        // useful message.
        word(";");
    }

    // A function before the configuration: its inputs and locals declared (constants with their
    // value), then statements whose every name is one of them, the function's own, a function
    // declared before it or a reserved word (the standard functions among them).
    void function()
    {
        word("FUNCTION");
        // The name is kept before name() moves on, as it is needed again for the result and for
        // later calls.
        const QString own = next();
        // name() also enters the function among the names of the configuration, so no variable or
        // task may be called the same.
        name() && word(":") && type();
        // Starts from the functions read so far, so a call to one declared further down is
        // reported as an unknown name.
        QSet<QString> known = functions_;
        known.insert(own.toUpper());
        while (fault_.isEmpty() && (next() == QLatin1String("VAR_INPUT") || next() == QLatin1String("VAR"))) {
            // The left side steps over VAR or VAR_INPUT in either case; just after VAR is the next
            // token then asked for CONSTANT. The order of the two operands is what makes this
            // work.
            const bool constants = tokens_[at_++] == QLatin1String("VAR") && next() == QLatin1String("CONSTANT");
            if (constants)
                ++at_;
            while (fault_.isEmpty() && next() != QLatin1String("END_VAR")) {
                // Inputs and locals go into the set of this function and not into names_, so
                // several functions may each have a variable called bits.
                known.insert(next().toUpper());
                identifier() && word(":");
                if (next() == QLatin1String("ARRAY"))
                    word("ARRAY") && word("[") && number() && word("..") && number() && word("]") && word("OF");
                type();
                // A constant must have its value, and here that is a text in single quotes.
                if (constants)
                    word(":=") && matches("^'[^']*'$");
                word(";");
            }
            word("END_VAR");
        }
        // The statements are not parsed; each token is looked at by itself. Words must be known,
        // while numbers, operators and brackets pass.
        while (fault_.isEmpty() && next() != QLatin1String("END_FUNCTION")) {
            // An empty token is the end of the text. Refusing it sets the fault that ends the
            // loop.
            if (next().isEmpty())
                refuse("END_FUNCTION");
            else if (QRegularExpression(QStringLiteral(R"(^[A-Za-z_]\w*$)")).match(next()).hasMatch()
                     && !isPlcKeyword(next()) && !known.contains(next().toUpper()))
                refuse("a declared name");
            else
                ++at_;
        }
        word("END_FUNCTION");
        // From here on later functions may call this one.
        functions_.insert(own.toUpper());
    }
    // An elementary type, a STRING of a length.
    bool type()
    {
        // STRING is accepted with a length in brackets and not alone.
        if (next() == QLatin1String("STRING"))
            return word("STRING") && word("[") && number() && word("]");
        if (!kTypes.contains(next()))
            return refuse("a type");
        ++at_;
        return true;
    }

    // The types without a length. STRING is not among them, so a global variable of that type is
    // refused, while type() handles it for functions.
    inline static const QStringList kTypes{"BOOL", "BYTE",  "WORD", "DWORD", "LWORD", "INT",  "UINT",
                                           "DINT", "UDINT", "REAL", "LINT",  "ULINT", "LREAL"};

    // Looks at the current token without moving on. Behind the last one it gives an empty text,
    // which no token can be, so callers need no range check of their own.
    QString next() const { return at_ < tokens_.size() ? tokens_[at_] : QString(); }
    // Keeps the first fault, since the ones after it tend to follow from it. The result is always
    // false, so a caller can return it directly and break its chain.
    bool refuse(const char* expected)
    {
        if (fault_.isEmpty())
            fault_ = QStringLiteral("%1 expected at \"%2\" (token %3)").arg(QLatin1String(expected), next()).arg(at_);
        return false;
    }
    // Steps over one exact token. Once a fault is noted nothing matches any more, and at_ stays
    // where parsing went wrong.
    bool word(const char* w)
    {
        if (!fault_.isEmpty() || next() != QLatin1String(w))
            return refuse(w);
        ++at_;
        return true;
    }
    // Like word(), but with a pattern. The patterns carry ^ and $, because an unanchored one would
    // accept a token that merely contains a match.
    bool matches(const char* pattern)
    {
        if (!fault_.isEmpty() || !QRegularExpression(QLatin1String(pattern)).match(next()).hasMatch())
            return refuse(pattern);
        ++at_;
        return true;
    }
    bool number() { return matches(R"(^\d+$)"); }
    bool time() { return matches(R"(^T#\d+MS$)"); }
    // A name that is used but not declared here. Reserved words have the shape of a name too, so
    // they are ruled out first.
    bool identifier()
    {
        if (isPlcKeyword(next()))
            return refuse("a name that is no reserved word");
        return matches(R"(^[A-Za-z_]\w*$)");
    }
    // An identifier the configuration declares.
    bool name()
    {
        // Names are compared in upper case, so Pump and PUMP are one name.
        const QString n = next().toUpper();
        if (names_.contains(n))
            return refuse("a name not declared before");
        names_.insert(n);
        return identifier();
    }

    QStringList tokens_;
    // The token to be read next; it moves forward only.
    qsizetype at_ = 0;
    // The declared names in upper case: configuration, resource, task, program, global variables
    // and functions, but not the locals of functions.
    QSet<QString> names_;
    QSet<QString> functions_;
    QSet<QString> addresses_;
    QString fault_;
};

// The first fault of the st declarations with functions as a tool compiles them: the functions
// before the configuration, the rest inside its resource; empty when there is none.
QString compileFault(const QString& declarations, const PlcVariableList& list)
{
    // The declarations come with their functions at the end, while a compiler wants these before
    // CONFIGURATION. The text is cut at the first FUNCTION; the + 2 below skips the line break
    // that was searched for along with it.
    const qsizetype functions = declarations.indexOf(QStringLiteral("\r\nFUNCTION "));
    // Callers use this for lists that must have functions, so finding none is a fault in itself.
    if (functions < 0)
        return QStringLiteral("no functions");
    const QString compiled =
        declarations.mid(functions + 2) + inResource(declarations.left(functions).toUtf8(), plcConfigurationName(list));
    const QString fault = ConfigurationReader(compiled).fault();
    // The compiled text is added to the fault, because the token number in the message refers to
    // it and not to the declarations passed in.
    return fault.isEmpty() ? fault : fault + QLatin1Char('\n') + compiled;
}

// Gives each test a workspace of its own with the sample configuration in it, and a way to turn
// that into variables.
struct PlcFilesTest : ::testing::Test {
    TempWorkspace ws;
    // Must stay behind ws: members are initialised in the order of their declaration, and this one
    // uses the workspace.
    QString folder = ws.makeConfiguration(QStringLiteral("Plant A"));

    void SetUp() override
    {
        // The two files are written before each test, so a test may overwrite them without effect
        // on the others.
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(QDir(folder).filePath(QLatin1String(file)),
                      fixture(QStringLiteral("core/plc/fixtures/sample/") + QLatin1String(file)));
    }

    // Loads the lists from the files at each call, so that a test which has changed ParGen.xml or
    // sdo.xml sees the change. The format decides the target, and with it which values the PLC
    // reads directly and which become raw registers.
    PlcVariableList variables(PlcFormat format, PlcBases bases = kBases, const SignalList& signalList = {}) const
    {
        const Result<ConfigurationLists> lists = loadConfigurationLists(ws.ctx->configuration, english());
        EXPECT_TRUE(lists) << (lists ? std::string() : lists.error().toStdString());
        const Expected<PlcVariableList, Error> vars =
            plcVariables(ws.ctx->configuration.name, lists->read, lists->write, signalList, lists->params, bases,
                         plcTargetOf(format), english());
        EXPECT_TRUE(vars) << (vars ? std::string() : vars.error().text.toStdString());
        // After a failure the test goes on with an empty list; the failure itself is already
        // recorded above.
        return vars ? *vars : PlcVariableList{};
    }
};

TEST_F(PlcFilesTest, PlcOpenXmlOfTheSampleIsTheFixtureAndValid)
{
    // The creation time is passed in as a constant, since the current time would make the file
    // differ from the fixture at each run.
    const QByteArray xml = plcOpenXml(variables(PlcFormat::PlcOpen), kCreated, english());
    EXPECT_TRUE(sameXml(fixture(QStringLiteral("core/plc/fixtures/sample.xml")), xml));
    EXPECT_TRUE(validPlcOpen(xml));
}

TEST_F(PlcFilesTest, PlcOpenXmlIsValidForEveryShapeOfList)
{
    // No rows at all, and the hardware with jumper with bases at the top of the image.
    PlcVariableList empty;
    // Brackets, an ampersand and quotes must be escaped in XML, and neither they nor a leading
    // digit can be in an identifier.
    empty.configuration = QStringLiteral("2 <empty> & \"quoted\"");
    const QByteArray none = plcOpenXml(empty, kCreated, english());
    EXPECT_TRUE(validPlcOpen(none));
    // The name starts with a digit and gets Gateway_ in front; each run of other characters turns
    // into a single underscore, and none is left at the end.
    EXPECT_NE(none.indexOf("<configuration name=\"Gateway_2_empty_quoted\""), -1) << none.constData();

    writeParGen(QDir(folder).filePath(QStringLiteral("ParGen.xml")),
                {{"Device_Type", "0"}, {"Profi_NB_IN", "32"}, {"Profi_NB_OUT", "16"}});
    // The bases are 65504 and 65520, so both areas end exactly at byte 65535.
    EXPECT_TRUE(validPlcOpen(plcOpenXml(variables(PlcFormat::PlcOpen, {65536 - 32, 65536 - 16}), kCreated, english())));
}

TEST_F(PlcFilesTest, DeclarationsAndCsvTagTableOfTheSampleAreTheFixtures)
{
    // Each format gets a list of its own from variables(), as the two targets differ. The texts
    // are compared as strings so that a failure prints readable lines.
    EXPECT_EQ(QString::fromUtf8(structuredText(variables(PlcFormat::StructuredText), english())),
              QString::fromUtf8(fixture(QStringLiteral("core/plc/fixtures/sample.st"))));
    EXPECT_EQ(QString::fromUtf8(tagTableCsv(variables(PlcFormat::TagsCsv))),
              QString::fromUtf8(fixture(QStringLiteral("core/plc/fixtures/sample.csv"))));
}

TEST_F(PlcFilesTest, DeclarationsCompileInsideAResourceAndNoFileHasAnEmptyArea)
{
    PlcVariable pump;
    pump.name = QStringLiteral("Pump");
    pump.type = PlcType::Word;
    pump.byte = 256;
    // A copy of the first variable, so it keeps byte 256. Its area and type are changed below,
    // which keeps the two addresses apart.
    PlcVariable gateway = pump;
    // Written in lower case to show that the clash with Pump_Gateway is found whatever the case.
    gateway.name = QStringLiteral("pump_gateway");
    gateway.area = PlcArea::Output;
    gateway.type = PlcType::Bool;
    PlcVariableList named;
    named.configuration = QStringLiteral("Pump");
    named.variables = {pump, gateway};
    PlcVariableList outputsOnly = named;
    outputsOnly.configuration = QStringLiteral("ON");
    outputsOnly.variables = {gateway};

    // How the configuration gets a free name: Pump is taken by a variable and Pump_Gateway by the
    // other one, so it becomes Pump_Gateway_2. ON is reserved and gets the prefix, and an empty
    // name gives plain Gateway.
    const struct {
        const char* what;
        PlcVariableList list;
        const char* configuration;
    } cases[] = {
        {"the sample", variables(PlcFormat::StructuredText), "Plant_A"},
        {"no variables", PlcVariableList{}, "Gateway"},
        {"a configuration named like its variables", named, "Pump_Gateway_2"},
        {"outputs only, a reserved name", outputsOnly, "Gateway_ON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plcConfigurationName(c.list), QLatin1String(c.configuration));
        const QByteArray st = structuredText(c.list, english());
        const QString text = inResource(st, plcConfigurationName(c.list));
        EXPECT_EQ(ConfigurationReader(text).fault(), QString()) << text.toStdString();
        // One block for each area that has a variable. The two truth values are added as numbers,
        // which gives 0 for the empty list, 1 for outputs alone and 2 for both.
        EXPECT_EQ(st.count("VAR_GLOBAL"), qsizetype(std::ranges::any_of(c.list.variables, [](const PlcVariable& v) {
                                              return v.area == PlcArea::Input;
                                          })) + std::ranges::any_of(c.list.variables, [](const PlcVariable& v) {
                                              return v.area == PlcArea::Output;
                                          }));

        const QByteArray xml = plcOpenXml(c.list, kCreated, english());
        EXPECT_TRUE(validPlcOpen(xml));
        EXPECT_NE(xml.indexOf(QByteArray("<configuration name=\"") + c.configuration + '"'), -1) << xml.constData();
        // The XML file must leave out empty areas in the same way as the declarations.
        EXPECT_EQ(xml.count("<globalVars "), st.count("VAR_GLOBAL")) << xml.constData();
    }
    // The reader finds the faults it is there for.
    for (const char* fault : {"VAR_GLOBAL\r\nEND_VAR\r\n", "VAR_GLOBAL\r\n Main AT %IW0 : WORD;\r\nEND_VAR\r\n",
                              "VAR_GLOBAL\r\n On AT %IW0 : WORD;\r\nEND_VAR\r\n",
                              "VAR_GLOBAL\r\n A AT %IW0 : WORD; B AT %IW0 : WORD;\r\nEND_VAR\r\n", "(* (* *)\r\n"})
        EXPECT_NE(ConfigurationReader(inResource(fault, QStringLiteral("Plant"))).fault(), QString()) << fault;
    // An area without variables is explained by a comment, because an empty VAR_GLOBAL block would
    // not compile.
    const QString empty = QString::fromUtf8(structuredText(PlcVariableList{}, english()));
    EXPECT_TRUE(empty.contains(
        QStringLiteral("\r\n(* No enabled row gives this area a variable: it has no declarations. *)\r\n")))
        << empty.toStdString();
}

// A configuration with signals: typed variables at their addresses, raw registers where the
// PLC cannot read the value there, and the functions that assemble and scale them. Each file is
// valid as the tool takes it; the functions go before the configuration.
TEST_F(PlcFilesTest, SignalsGiveTypedVariablesAndTheFunctionsThatAssembleThem)
{
    // The list of the signal is not set here, so it stays at the default of Signal; the expected
    // addresses are all inputs.
    const auto signal = [](const char* name, std::array<int, 4> slave, int port, int unit, ModbusTable table,
                           int address, const char* type, WordOrder order) {
        Signal s;
        s.name = QLatin1String(name);
        s.slave = Ipv4Address::of(slave);
        s.port = port;
        s.unit = unit;
        s.table = table;
        s.address = address;
        // The type is read without a check, so the table below may use only names that
        // signalTypeOf knows.
        s.type = *signalTypeOf(QLatin1String(type));
        s.order = order;
        return s;
    };
    SignalList signalList{
        // CDAB at bytes 256 to 259: raw, assembled, scaled.
        signal("Tank 1 level", {10, 1, 2, 3}, 502, 7, ModbusTable::HoldingRegister, 100, "FLOAT32", WordOrder::CDAB),
        // ABCD at byte 260: a UDINT at %ID65, scaled.
        signal("Tank 2", {10, 1, 2, 3}, 502, 7, ModbusTable::HoldingRegister, 102, "UINT32", WordOrder::ABCD),
        // BADC with Swap on at odd byte 269: big-endian in the area, but no %ID there.
        signal("Heater", {192, 168, 1, 21}, 502, 1, ModbusTable::HoldingRegister, 7, "FLOAT32", WordOrder::BADC),
        signal("Pump", {192, 168, 1, 20}, 1502, 2, ModbusTable::Coil, 21, "BOOL", WordOrder::ABCD),
    };
    // Scale and offset are set on two signals by index, so the order of the list above matters.
    signalList[0].scale = 0.1;
    signalList[0].units = QStringLiteral("m");
    signalList[1].offset = -5;
    // Builds the variables again for each format from the same signals, as a value may be direct
    // for one target and raw for another.
    const auto of = [&](PlcFormat format) { return variables(format, kBases, signalList); };

    EXPECT_TRUE(validPlcOpen(plcOpenXml(of(PlcFormat::PlcOpen), kCreated, english())));

    const PlcVariableList st = of(PlcFormat::StructuredText);
    const QString text = QString::fromUtf8(structuredText(st, english()));
    // The pieces are starts or parts of lines. %ID65 is byte 260 divided by 4. For CDAB the high
    // word comes second, so the bits start with in0[1], whose high byte is moved by 24, and end
    // with the low byte of in0[0]. The heater has four single bytes, since its odd address suits
    // neither words nor a double word; they are already in order from in0 to in3.
    for (
        const char* line : {
            "    Tank_1_level_raw AT %IW128 : ARRAY[0..1] OF WORD; (* signal Tank 1 level (FLOAT32, word order CDAB); "
            "engineering value = raw × 0.1 + 0 in m; Tank levels: read list, row 1",
            "    Tank_2 AT %ID65 : UDINT; (* signal Tank 2 (UINT32, word order ABCD); engineering value = raw × 1 + -5;",
            "    Pump AT %IX266.4 : BOOL; (* signal Pump (BOOL); Pumpe Zulauf: read list, row 3",
            "    bits := SHL(BYTE_TO_DWORD(WORD_TO_BYTE(SHR(in0[1], 8))), 24) OR SHL(BYTE_TO_DWORD(WORD_TO_BYTE(in0[1])), "
            "16) OR SHL(BYTE_TO_DWORD(WORD_TO_BYTE(SHR(in0[0], 8))), 8) OR BYTE_TO_DWORD(WORD_TO_BYTE(in0[0]));",
            "    bits := SHL(BYTE_TO_DWORD(in0), 24) OR SHL(BYTE_TO_DWORD(in1), 16) OR SHL(BYTE_TO_DWORD(in2), 8) OR "
            "BYTE_TO_DWORD(in3);",
            "    Tank_1_level_EU := raw * 0.1;",
            "    Tank_2_EU := UDINT_TO_REAL(raw) * 1.0 - 5.0;",
        })
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // The registers of the signals are not declared again under the row's name.
    EXPECT_FALSE(text.contains(QStringLiteral("AT %IW128 : ARRAY[0..3]"))) << text.toStdString();
    // Checks the same text as a whole: names, types and the order of the functions, which the
    // single lines above cannot show.
    EXPECT_EQ(compileFault(text, st), QString());

    // Here addresses count bytes, so the value at byte 260 is %ID260. The heater is a plain Real
    // at byte 269, because this target can read it at an odd byte and needs no raw registers.
    const QString csv = QString::fromUtf8(tagTableCsv(of(PlcFormat::TagsCsv)));
    for (const char* row :
         {"Tank_2,Plant A,UDInt,%ID260,", "Heater,Plant A,Real,%ID269,", "Pump,Plant A,Bool,%I266.4,"})
        EXPECT_TRUE(csv.contains(QLatin1String(row))) << row << "\n" << csv.toStdString();
}

// The variables and st declarations of one signal that a single row of its list carries from
// Modbus address 0 on, at its Position, for the word-indexed target of the st declarations.
struct OneSignal {
    // Kept beside the text because the tests look up the addresses of the variables that the text
    // names.
    PlcVariableList list;
    QString text;
};

// Puts one signal into one row and returns what the PLC declares for it. Positions and byte
// numbers are the same here, because the bases passed to plcVariables are left at their defaults.
OneSignal oneSignal(SdoList list, const SignalType& type, WordOrder order, bool swap, int position)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // Both tables are needed for the call below, but just the one of the signal gets a row.
    RequestTable& table = list == SdoList::Read ? read : write;
    // Fills the row with valid values first; setRow then replaces the ones under test. The other
    // way round they would be overwritten.
    setValidRow(table, 1);
    setRow(table, 1,
           {{R_Address_Profi, QByteArray::number(position).constData()},
            {R_NPoint, QByteArray::number(type.registers()).constData()},
            {R_Swap, swap ? "Y" : "N"},
            {R_Mnemonic, "m"}});
    Signal s;
    s.name = QStringLiteral("T");
    s.list = list;
    // Has to be the slave of the row, or no row would carry the signal.
    s.slave = Ipv4Address::of({192, 168, 1, 10});
    s.type = type;
    s.order = order;
    const Expected<PlcVariableList, Error> vars =
        plcVariables(QStringLiteral("Line1"), read, write, {s}, accessParameters(), {}, PlcTarget{}, english());
    EXPECT_TRUE(vars) << (vars ? std::string() : vars.error().text.toStdString());
    if (!vars)
        return {};
    return {*vars, QString::fromUtf8(structuredText(*vars, english()))};
}

// Returns a pointer into the list, or null when the name is not there. The list must outlive the
// pointer, so a temporary must not be passed.
const PlcVariable* variableNamed(const PlcVariableList& list, const QString& name)
{
    for (const PlcVariable& v : list.variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

// What a slave holds for known values in word order ABCD: the value's bytes, the most
// significant first (a STRING its characters).
const struct Known {
    const char* type;
    // The literals are cast to the exact alternative, signed or unsigned, that belongs to the
    // type.
    SignalValue value;
    // The bytes in hexadecimal, two registers' worth for a 32-bit value. The text of 7 characters
    // fills its 8 bytes with a NUL.
    const char* abcd;
} kKnown[] = {
    {"INT16", std::int64_t{-2}, "FFFE"},
    {"UINT16", std::uint64_t{65000}, "FDE8"},
    {"FLOAT32", 123.456f, "42F6 E979"},
    {"INT32", std::int64_t{-123456789}, "F8A4 32EB"},
    {"UINT32", std::uint64_t{3000000000}, "B2D0 5E00"},
    {"FLOAT64", 1e100, "54B2 49AD 2594 C37D"},
    {"INT64", std::int64_t{-1234567890123456789}, "EEDD EF0B 8216 7EEB"},
    {"UINT64", std::uint64_t{12345678901234567890u}, "AB54 A98C EB1F 0AD2"},
    {"STRING(4)", QStringLiteral("PUMP-07"), "5055 4D50 2D30 3700"},
};

// For every type, word order and Swap, at an odd and an even byte: each function that gives a
// raw variable of an output signal the PLC cannot write at its address puts there the bytes the
// codec encodes for the value, as the area holds them. The functions are evaluated from their
// text: each byte is a byte of the value's bits (SHR(bits, n)) or a character of the text
// (NAME_code(value, pos)), and each function's comment names the variable it gives.
TEST(PlcSignalFunctions, OutputRegistersGetTheBytesTheCodecEncodesInEveryOrder)
{
    // Matches one byte in either form and has two groups: the shift, or the position of a
    // character. Both stay empty for the lowest byte, which is written without SHR.
    static const QString kByte =
        QStringLiteral(R"((?:\w+_TO_BYTE\((?:SHR\(bits, (\d+)\)|bits)\)|T_code\(value, (\d+)\)))");
    // Groups: the function, the variable it gives, the index in that variable if it is an array,
    // and the expression. The \1 ties the comment and the assignment to the same function, and the
    // lazy part in between skips its declarations.
    static const QRegularExpression kFunction(QStringLiteral(
        R"(FUNCTION (T_word_\d+(?:_hi|_lo)?) : (?:WORD|BYTE)\r\n\(\* signal T \(.*?\): (\w+)(?:\[(\d+)\])? := \1\(value\) \*\)\r\n(?:.*\r\n)*?    \1 := (.*);\r\n)"));
    // The byte pattern is put in twice, so the high byte has groups 1 and 2 and the low byte
    // groups 3 and 4.
    static const QRegularExpression kWord(
        QStringLiteral("^SHL\\(BYTE_TO_WORD\\(%1\\), 8\\) OR BYTE_TO_WORD\\(%1\\)$").arg(kByte));
    static const QRegularExpression kOneByte(QStringLiteral("^%1$").arg(kByte));
    // Counts the functions evaluated over all cases. Without it the test could pass when the
    // pattern matches nothing at all.
    int given = 0;
    for (const Known& known : kKnown) {
        const SignalType type = *signalTypeOf(QLatin1String(known.type));
        const QByteArray bigEndian = hexBytes(known.abcd);
        for (WordOrder order : {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA}) {
            for (bool swap : {false, true}) {
                // Position 1 makes the registers start at an odd byte, where the PLC has no word
                // addresses and single bytes must be used.
                for (int position : {1, 2}) {
                    const QString what = QStringLiteral("%1 %2 swap %3 at %4")
                                             .arg(QLatin1String(known.type), QLatin1String(wordOrderName(order)))
                                             .arg(swap)
                                             .arg(position);
                    SCOPED_TRACE(what.toStdString());
                    const OneSignal one = oneSignal(SdoList::Write, type, order, swap, position);
                    // Written at its address, unscaled: nothing to give.
                    if (one.list.values.empty()) {
                        // The absence of raw variables must agree with the rule that decides it,
                        // so a value cannot drop out unnoticed.
                        EXPECT_TRUE(plcReadsDirectly(type, order, swap, position, PlcTarget{}));
                        EXPECT_FALSE(one.text.contains(QStringLiteral("T_word_")));
                        continue;
                    }
                    // The byte of the value an expression gives.
                    const auto byteOf = [&](const QRegularExpressionMatch& m, int at) -> std::optional<char> {
                        // The second group is filled for a text: the function then takes a
                        // character and not a part of the bits.
                        if (m.capturedLength(at + 1) > 0) {
                            const QString text = std::get<QString>(known.value);
                            const int pos = m.captured(at + 1).toInt();
                            // Positions count from 1, and those behind the end of the text give
                            // NUL, as position 8 of PUMP-07 does.
                            return pos <= text.size() ? text[pos - 1].toLatin1() : '\0';
                        }
                        const int shift = m.capturedLength(at) > 0 ? m.captured(at).toInt() : 0;
                        // The known bytes start with the most significant, so a shift counts from
                        // the end: for 4 bytes, a shift of 24 gives index 4 - 1 - 3 = 0.
                        return bigEndian[bigEndian.size() - 1 - shift / 8];
                    };
                    // The mark stands for a byte that no function has given yet. It shows a byte
                    // given twice at once, and one left out in the comparison at the end.
                    QByteArray area(bigEndian.size(), '?');
                    QByteArray expected(bigEndian.size(), '!');
                    const auto put = [&](std::int64_t byte, char value) {
                        // The area holds just this value, so its first byte has index 0 whatever
                        // the position.
                        const qsizetype at = qsizetype(byte - position);
                        // A failed assertion leaves this lambda and not the test, which is enough
                        // to keep the write below inside the array.
                        ASSERT_TRUE(at >= 0 && at < area.size()) << byte;
                        EXPECT_EQ(area[at], '?') << "byte " << byte << " given twice";
                        area[at] = value;
                    };
                    for (auto it = kFunction.globalMatch(one.text); it.hasNext();) {
                        const QRegularExpressionMatch f = it.next();
                        const PlcVariable* target = variableNamed(one.list, f.captured(2));
                        ASSERT_NE(target, nullptr) << f.captured(0).toStdString();
                        // An array element is a word of 2 bytes: element 1 of an array at byte 2
                        // is at byte 4. For a variable that is no array the group is empty and
                        // counts as 0.
                        const std::int64_t byte = target->byte + std::int64_t{2} * f.captured(3).toInt();
                        if (const QRegularExpressionMatch w = kWord.match(f.captured(4)); w.hasMatch()) {
                            EXPECT_NE(target->type, PlcType::Byte);
                            // The high byte of a word lies at the lower address, the low byte
                            // right behind it.
                            put(byte, *byteOf(w, 1));
                            put(byte + 1, *byteOf(w, 3));
                        } else if (const QRegularExpressionMatch b = kOneByte.match(f.captured(4)); b.hasMatch()) {
                            // A variable of one byte takes a single byte expression, which is the
                            // case at odd positions.
                            EXPECT_EQ(target->type, PlcType::Byte);
                            put(byte, *byteOf(b, 1));
                        } else {
                            // An expression of any other shape is reported, as skipping it would
                            // leave it unchecked.
                            ADD_FAILURE() << f.captured(0).toStdString();
                        }
                        ++given;
                    }
                    // The codec gives the registers as the slave holds them, and areaBytesOf then
                    // applies Swap. For the INT32 in BADC that is A4F8 EB32 first, and F8A4 32EB
                    // in the area with Swap on.
                    const SignalCoding coding{ModbusTable::HoldingRegister, type, order, 0};
                    const Result<QByteArray> held = encodeSignal(known.value, coding, english());
                    ASSERT_TRUE(held);
                    // Hexadecimal text makes a difference readable. Bytes that no function gave
                    // show up here as well.
                    EXPECT_EQ(area.toHex(' '), areaBytesOf(*held, swap).toHex(' ')) << one.text.toStdString();
                    EXPECT_EQ(compileFault(one.text, one.list), QString());
                }
            }
        }
    }
    EXPECT_GT(given, 0);
}

// A STRING of the input area is assembled character by character from its raw variables in
// every order, Swap and place: the codes the function takes are the text's, up to the first NUL.
TEST(PlcSignalFunctions, InputStringsTakeTheirCharactersInEveryOrder)
{
    // Groups: the index of the code, SHR if the high byte of a word is taken, the number of the
    // input and its array index, or else the number of an input that is a single byte.
    static const QRegularExpression kCode(QStringLiteral(
        R"(    codes\[(\d+)\] := (?:WORD_TO_BYTE\((SHR\()?in(\d+)(?:\[(\d+)\])?(?:, 8\))?\)|in(\d+));\r\n)"));
    // Three registers hold 6 characters, one more than the text has, so the last one is a NUL.
    const SignalType type = *signalTypeOf(QStringLiteral("STRING(3)"));
    const QString text = QStringLiteral("Tank5");
    for (WordOrder order : {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA}) {
        for (bool swap : {false, true}) {
            for (int position : {1, 2}) {
                SCOPED_TRACE(QStringLiteral("%1 swap %2 at %3")
                                 .arg(QLatin1String(wordOrderName(order)))
                                 .arg(swap)
                                 .arg(position)
                                 .toStdString());
                const OneSignal one = oneSignal(SdoList::Read, type, order, swap, position);
                // A text is put together by a function in each order, so there must be one value
                // here even in the plain case.
                ASSERT_EQ(one.list.values.size(), std::size_t(1));
                const PlcSignalValue& value = one.list.values.front();
                const Result<QByteArray> held =
                    encodeSignal(text, {ModbusTable::HoldingRegister, type, order, 0}, english());
                ASSERT_TRUE(held);
                const QByteArray area = areaBytesOf(*held, swap);
                // A code that no line assigns keeps its mark and fails the comparison below.
                QByteArray codes(6, '?');
                for (auto it = kCode.globalMatch(one.text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    const bool isByte = m.capturedLength(5) > 0;
                    // The inputs in0, in1 and so on stand for the variables of the value in their
                    // order, so the number leads to the name and the name to the address.
                    const PlcVariable* v = variableNamed(one.list, value.variables[m.captured(isByte ? 5 : 3).toInt()]);
                    ASSERT_NE(v, nullptr);
                    std::int64_t byte = v->byte + std::int64_t{2} * m.captured(4).toInt();
                    // A word without SHR gives its low byte, which lies at the higher address. A
                    // variable of one byte is already at the right place.
                    if (!isByte && m.capturedLength(2) == 0)
                        ++byte; // the low byte of the word
                    codes[m.captured(1).toInt()] = area[qsizetype(byte - position)];
                }
                // The length is given because the NUL would otherwise end the literal. The
                // function cuts the text there, which the check of its EXIT covers.
                EXPECT_EQ(codes, QByteArray("Tank5\0", 6)) << one.text.toStdString();
                EXPECT_EQ(compileFault(one.text, one.list), QString());
                EXPECT_TRUE(one.text.contains(QStringLiteral("FUNCTION T_value : STRING[6]\r\n")));
                EXPECT_TRUE(one.text.contains(QStringLiteral("        IF codes[i] = 16#00 THEN\r\n            EXIT;")));
            }
        }
    }
}

// Signals of the output area and texts: the st declarations give the raw registers from the
// value and the raw value from the engineering value, and assemble a text; every file stays
// valid as the tool takes it, the PLCopen file and the tag table declaring the raw registers
// with a comment that names the functions.
TEST_F(PlcFilesTest, OutputSignalsAndTextsGetTheirFunctionsAndEveryFileStaysValid)
{
    // Unlike the helper of the test before, this one chooses the list and keeps the slave and unit
    // fixed, since the rows used here belong to one device.
    const auto signal = [](const char* name, SdoList list, int address, const char* type, WordOrder order) {
        Signal s;
        s.name = QLatin1String(name);
        s.list = list;
        s.slave = Ipv4Address::of({10, 1, 2, 3});
        s.unit = 7;
        s.address = address;
        s.type = *signalTypeOf(QLatin1String(type));
        s.order = order;
        return s;
    };
    SignalList signalList{
        // Read row 1 from byte 0 (input base 256): a text in registers 100 and 101.
        signal("Tank label", SdoList::Read, 100, "STRING(2)", WordOrder::BADC),
        // Write row 1, one register at byte 0 (output base 64): written at %QW32, scaled.
        signal("Set point", SdoList::Write, 200, "INT16", WordOrder::ABCD),
        // Write row 3 from byte 4: low word first, given by two functions.
        signal("Speed", SdoList::Write, 300, "FLOAT32", WordOrder::CDAB),
        signal("Code", SdoList::Write, 302, "STRING(1)", WordOrder::ABCD),
    };
    // With these values an engineering value of 10 must give the raw value (10 + 20) / 0.5 = 60,
    // and 60 × 0.5 - 20 leads back to 10.
    signalList[1].scale = 0.5;
    signalList[1].offset = -20;
    signalList[1].units = QStringLiteral("°C");
    // No offset here, so the expected function divides without a subtraction.
    signalList[2].scale = 2;
    const auto of = [&](PlcFormat format) { return variables(format, kBases, signalList); };

    const PlcVariableList st = of(PlcFormat::StructuredText);
    const QString text = QString::fromUtf8(structuredText(st, english()));
    // Speed starts at output byte 64 + 4 = 68, which is %QW34. For the set point the limits are
    // applied before the conversion to INT: an engineering value of 20000 gives 40040, which ends
    // at 32767. Speed_word_0 takes the lower half of the bits because CDAB puts the low word
    // first. In BADC the characters of a word are exchanged, so codes[0] comes from the low byte.
    for (
        const char* line : {
            "    Set_point AT %QW32 : INT; (* signal Set point (INT16); engineering value = raw × 0.5 + -20 in °C;",
            "    Speed_raw AT %QW34 : ARRAY[0..1] OF WORD; (* signal Speed (FLOAT32, word order CDAB); engineering "
            "value = raw × 2 + 0; END_VAR: write list, row 3",
            "Modbus addresses 300 to 301; raw registers of the value, which the functions Speed_word_0 to "
            "Speed_word_1 of the st declarations give *)",
            "    Code_raw AT %QW36 : WORD; (* signal Code (STRING(1)); END_VAR: write list, row 3",
            "\r\n(* Functions that give the raw registers of the output area's signals from their values: declare "
            "them outside the configuration too *)\r\n",
            "FUNCTION Set_point_from_EU : INT\r\n(* signal Set point (INT16): Set_point_from_EU(eu); raw = "
            "(engineering value − -20) / 0.5, rounded to the nearest whole number, halves away from zero, limited "
            "to the range of INT16 in °C *)\r\n",
            "    x := (REAL_TO_LREAL(eu) - LREAL#-20.0) / LREAL#0.5;\r\n"
            "    x := LIMIT(LREAL#-32768.0, x, LREAL#32767.0);\r\n"
            "    whole := LREAL_TO_INT(x);\r\n",
            "FUNCTION Speed_from_EU : REAL\r\n",
            "    x := REAL_TO_LREAL(eu) / LREAL#2.0;\r\n    Speed_from_EU := LREAL_TO_REAL(x);\r\n",
            "FUNCTION Speed_bits : DWORD\r\n",
            "(* signal Speed (FLOAT32, word order CDAB): Speed_raw[0] := Speed_word_0(value) *)\r\n",
            "    Speed_word_0 := SHL(BYTE_TO_WORD(DWORD_TO_BYTE(SHR(bits, 8))), 8) OR BYTE_TO_WORD(DWORD_TO_BYTE(bits));",
            "    Code_word_0 := SHL(BYTE_TO_WORD(Code_code(value, 1)), 8) OR BYTE_TO_WORD(Code_code(value, 2));",
            "FUNCTION Tank_label_value : STRING[4]\r\n(* signal Tank label (STRING(2), word order BADC): "
            "Tank_label_value(Tank_label_raw); the text ends at the first NUL *)\r\n",
            "    codes[0] := WORD_TO_BYTE(in0[0]);\r\n    codes[1] := WORD_TO_BYTE(SHR(in0[0], 8));\r\n",
        })
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // A scaled signal written at its address gets no functions of its registers.
    EXPECT_FALSE(text.contains(QStringLiteral("Set_point_bits"))) << text.toStdString();
    // The text has functions for both directions; all of them must compile together with the
    // declarations.
    EXPECT_EQ(compileFault(text, st), QString());
    // The configuration is not named like a function.
    PlcVariableList named = st;
    // Becomes speed_word_1, which is the function Speed_word_1 in other letters, so it needs the
    // ending to be free.
    named.configuration = QStringLiteral("speed word 1");
    EXPECT_EQ(plcConfigurationName(named), QStringLiteral("speed_word_1_Gateway"));

    EXPECT_TRUE(validPlcOpen(plcOpenXml(of(PlcFormat::PlcOpen), kCreated, english())));
    // The tag table has one row for each raw register, at bytes 68 and 70, where the declarations
    // use a single array.
    const QString csv = QString::fromUtf8(tagTableCsv(of(PlcFormat::TagsCsv)));
    for (const char* row : {"Speed_raw_0,Plant A,Word,%QW68,", "Speed_raw_1,Plant A,Word,%QW70,",
                            "which the function Speed_word_1 of the st declarations gives"})
        EXPECT_TRUE(csv.contains(QString::fromUtf8(row))) << row << "\n" << csv.toStdString();
}

TEST_F(PlcFilesTest, CsvTagTableRunsNoFormulaWhenOpened)
{
    // The sample is changed as text, so the quotes inside the attribute must be written as
    // entities for the file to stay valid XML.
    QByteArray sdo = fixture(QStringLiteral("core/plc/fixtures/sample/sdo.xml"));
    sdo.replace("Mnemonic=\"Tank levels\"", "Mnemonic=\"=HYPERLINK(&quot;http://example.invalid&quot;)\"");
    // A minus sign starts a formula in a spreadsheet just as an equals sign does.
    sdo.replace("Mnemonic=\"Set point\"", "Mnemonic=\"-10 V set point\"");
    writeFile(QDir(folder).filePath(QStringLiteral("sdo.xml")), sdo);
    const QString csv = QString::fromUtf8(tagTableCsv(variables(PlcFormat::TagsCsv)));
    // The comment of the tag gets an apostrophe in front, which makes it text, and its quotes are
    // doubled as CSV asks. The name loses the signs that no identifier may have, among them the
    // equals sign.
    EXPECT_TRUE(csv.contains(QStringLiteral(
        "\r\nHYPERLINK_http_example_invalid_0,Plant A,Word,%IW256,\"'=HYPERLINK(\"\"http://example.invalid")))
        << csv.toStdString();
    // Without the minus the name would begin with a digit, so the name of the list is put in
    // front.
    EXPECT_TRUE(
        csv.contains(QStringLiteral("\r\nwrite_10_V_set_point,Plant A,Word,%QW64,\"'-10 V set point: write list")))
        << csv.toStdString();
}

TEST_F(PlcFilesTest, XlsxTagTableReadsBackThroughCalcWithTheSameRows)
{
#ifdef _WIN32
    GTEST_SKIP() << "LibreOffice Calc reads the workbook back on Linux";
#endif
    // The same variables serve for writing and for the expected rows, so the test compares the
    // workbook and nothing before it.
    const PlcVariableList vars = variables(PlcFormat::TagsXlsx);
    const QString path = ws.path(QStringLiteral("Plant A tags.xlsx"));
    const Result<> written = writePlcFile(path, PlcFormat::TagsXlsx, vars, kCreated, english());
    ASSERT_TRUE(written) << written.error().toStdString();
    const Expected<QByteArray, QString> csv = workbookAsCsv(path);
    ASSERT_TRUE(csv) << csv.error().toStdString();
    // Parsed into fields because Calc may quote and end its lines in its own way; a comparison of
    // the text would fail on that.
    const auto records = csv::parse(QString::fromUtf8(*csv), QLatin1Char(','));
    ASSERT_TRUE(records);
    std::vector<QStringList> rows;
    for (const csv::Record& r : *records)
        rows.push_back(r.fields);
    EXPECT_EQ(rows, tagTableRows(vars));
    // One row for each variable and one for the header. This guards against both sides being short
    // in the same way.
    EXPECT_EQ(rows.size(), vars.variables.size() + 1);
}

TEST_F(PlcFilesTest, WriteFailsWithTheReasonAndLeavesNothing)
{
    // The folder does not exist, so opening the file for writing fails for each format.
    const QString path = ws.path(QStringLiteral("no such folder/tags"));
    for (PlcFormat format : {PlcFormat::PlcOpen, PlcFormat::StructuredText, PlcFormat::TagsCsv, PlcFormat::TagsXlsx}) {
        // A format that this build cannot write would fail for another reason than the one tested.
        if (!plcFormatAvailable(format))
            continue;
        const Result<> written =
            writePlcFile(path + plcFileExtension(format), format, variables(format), kCreated, english());
        ASSERT_FALSE(written);
        // The message has to lead the user to the path that failed.
        EXPECT_TRUE(written.error().contains(QStringLiteral("no such folder"))) << written.error().toStdString();
    }
    // Writing must not create the folder to make its way.
    EXPECT_FALSE(QDir(ws.path(QStringLiteral("no such folder"))).exists());
}

TEST(PlcFormats, NamesAddressesAndTargets)
{
    // The first argument names the format and the second is the file. For tags the ending decides
    // between the two tables, in either letter case; st takes a file with any other ending, such
    // as .txt here. The format name itself must be in lower case, as the last check shows.
    EXPECT_EQ(plcFormatOf(QStringLiteral("plcopen"), QStringLiteral("a.xml")), PlcFormat::PlcOpen);
    EXPECT_EQ(plcFormatOf(QStringLiteral("st"), QStringLiteral("a.txt")), PlcFormat::StructuredText);
    EXPECT_EQ(plcFormatOf(QStringLiteral("tags"), QStringLiteral("a.xlsx")), PlcFormat::TagsXlsx);
    EXPECT_EQ(plcFormatOf(QStringLiteral("tags"), QStringLiteral("a.CSV")), PlcFormat::TagsCsv);
    EXPECT_EQ(plcFormatOf(QStringLiteral("PLCopen"), QStringLiteral("a.xml")), std::nullopt);

    // Words are numbered by 2 in one style and by bytes in the other: byte 256 is %IW128 or
    // %IW256. Single bytes have the same number in both. Bits have the same byte and bit too, but
    // just the first style writes the X.
    const struct {
        PlcArea area;
        PlcType type;
        std::int64_t byte;
        int bit;
        const char* wordIndexed;
        const char* byteAddressed;
    } cases[] = {
        {PlcArea::Input, PlcType::Word, 256, 0, "%IW128", "%IW256"},
        {PlcArea::Output, PlcType::WordArray, 2, 0, "%QW1", "%QW2"},
        {PlcArea::Input, PlcType::Byte, 257, 0, "%IB257", "%IB257"},
        {PlcArea::Input, PlcType::Bool, 260, 3, "%IX260.3", "%I260.3"},
        {PlcArea::Output, PlcType::Bool, 0, 7, "%QX0.7", "%Q0.7"},
    };
    for (const auto& c : cases) {
        PlcVariable v;
        v.area = c.area;
        v.type = c.type;
        v.byte = c.byte;
        // Set for all types, but it shows in the address of a Bool alone.
        v.bit = c.bit;
        EXPECT_EQ(plcAddress(v, true), QLatin1String(c.wordIndexed));
        EXPECT_EQ(plcAddress(v, false), QLatin1String(c.byteAddressed));
    }
}

} // namespace
} // namespace marvex::test
