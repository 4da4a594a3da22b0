// Device templates: the signals of one slave kept in the workspace and given to another slave.
#include "TestSupport.h"
#include "core/signals/SignalTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Sets only the name and the three parts of the slave's address; list, table, register and type
// stay at Signal's defaults, since these tests tell signals apart by name and slave alone. The
// name is read as UTF-8, so it may hold letters outside ASCII.
Signal signalOfSlave(const char* name, std::array<int, 4> slave, int port, int unit)
{
    Signal s;
    s.name = QString::fromUtf8(name);
    s.slave = Ipv4Address::of(slave);
    s.port = port;
    s.unit = unit;
    return s;
}

TEST(SignalTemplates, NamesThatNameAFileOfTheirOwn)
{
    // A space, a hyphen, a digit or an underscore inside the name is accepted, and so is a letter
    // outside ASCII, which is why the names are read as UTF-8.
    for (const char* good : {"Boiler", "heat pump 2", "Ölbrenner", "model-7_b"})
        EXPECT_TRUE(isTemplateName(QString::fromUtf8(good))) << good;
    // A template's name becomes a file name, so the list covers the empty name, a leading or
    // trailing dot, both path separators, characters Windows reserves, a trailing space and a
    // control character.
    for (const char* bad : {"", ".hidden", "..", "a/b", "a\\b", "c:", "x?", "trailing.", "trailing ", "tab\tin"})
        EXPECT_FALSE(isTemplateName(QString::fromUtf8(bad))) << bad;
}

TEST(SignalTemplates, SavedSignalsOfOneSlaveApplyToAnother)
{
    TempWorkspace ws;
    const SignalList signalList = {signalOfSlave("Flow", {10, 0, 0, 5}, 502, 1),
                                   signalOfSlave("Other", {10, 0, 0, 6}, 502, 1),
                                   signalOfSlave("Level", {10, 0, 0, 5}, 1502, 3)};
    // Of the address, every port; of the address and a port, that port only.
    EXPECT_EQ(signalsOfSlave(signalList, Ipv4Address::of({10, 0, 0, 5}), std::nullopt).size(), 2U);
    const SignalList ofPort = signalsOfSlave(signalList, Ipv4Address::of({10, 0, 0, 5}), 1502);
    ASSERT_EQ(ofPort.size(), 1U);
    EXPECT_EQ(ofPort[0].name, QStringLiteral("Level"));

    const SignalList device = signalsOfSlave(signalList, Ipv4Address::of({10, 0, 0, 5}), std::nullopt);
    ASSERT_TRUE(saveTemplate(ws.ctx->workspace, QStringLiteral("Boiler"), device, ws.ctx->messages));
    EXPECT_TRUE(QFileInfo::exists(ws.path(QStringLiteral("TEMPLATES/Boiler.xml"))));
    const Expected<SignalList, Error> loaded =
        loadTemplate(ws.ctx->workspace, QStringLiteral("Boiler"), ws.ctx->messages);
    ASSERT_TRUE(loaded) << loaded.error().text.toStdString();
    // The loaded list must equal the saved one signal by signal, in the same order and with the
    // ports and units they had.
    EXPECT_EQ(*loaded, device);

    // Given to another slave: the same signals with its address, port and unit, after the others.
    const Expected<SignalList, QStringList> applied =
        withTemplateApplied({signalOfSlave("Pump", {10, 0, 0, 9}, 502, 1)}, *loaded, Ipv4Address::of({10, 0, 1, 7}),
                            503, 4, ws.ctx->messages);
    ASSERT_TRUE(applied);
    ASSERT_EQ(applied->size(), 3U);
    // Index 0 is Pump, which was there before, so applied signal i comes from device[i - 1]. Flow
    // had port 502 and Level 1502; both now have 503, so the target's port replaces the stored
    // one.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ((*applied)[i].name, device[i - 1].name);
        EXPECT_EQ((*applied)[i].slave.text(), QStringLiteral("10.0.1.7"));
        EXPECT_EQ((*applied)[i].port, 503);
        EXPECT_EQ((*applied)[i].unit, 4);
    }
    // A name the configuration has refuses the whole template, every clash named.
    const Expected<SignalList, QStringList> clash =
        withTemplateApplied(signalList, *loaded, Ipv4Address::of({10, 0, 1, 7}), 502, 1, ws.ctx->messages);
    // The target slave is new here, so only names can clash: Flow and Level are both in signalList
    // already, which gives two messages. Other is not in the template and adds none.
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().size(), 2);

    // A name that names no file of its own, or no template at all, is refused.
    EXPECT_FALSE(saveTemplate(ws.ctx->workspace, QStringLiteral("../escape"), device, ws.ctx->messages));
    // From TEMPLATES the refused name would lead one folder up, to escape.xml in the workspace
    // itself, so that is where no file may appear.
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("escape.xml"))));
    const Expected<SignalList, Error> none = loadTemplate(ws.ctx->workspace, QStringLiteral("None"), ws.ctx->messages);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, ErrorKind::InputRefused);
}

TEST(SignalTemplates, TheWorkspaceListsItsTemplatesAndTheTargetIsReadAsTheFieldsAre)
{
    TempWorkspace ws;
    EXPECT_TRUE(templateNames(ws.ctx->workspace).isEmpty());
    const SignalList device = {signalOfSlave("Flow", {10, 0, 0, 5}, 502, 1)};
    for (const char* name : {"pump", "Boiler", "Ölbrenner"})
        ASSERT_TRUE(saveTemplate(ws.ctx->workspace, QString::fromUtf8(name), device, ws.ctx->messages));
    // Files that are no template of that name are not listed.
    writeFile(ws.path(QStringLiteral("TEMPLATES/notes.txt")), "x");
    // The suffix is right here, but the name before it starts with a dot, which isTemplateName
    // refuses.
    writeFile(ws.path(QStringLiteral("TEMPLATES/.hidden.xml")), "x");
    // A folder can end in .xml too, so the suffix alone does not make an entry a template.
    QDir(ws.path(QStringLiteral("TEMPLATES"))).mkdir(QStringLiteral("folder.xml"));
    EXPECT_EQ(templateNames(ws.ctx->workspace), (QStringList{"Boiler", "pump", "Ölbrenner"}));

    // Blanks around the address are dropped and the port is split off at the colon.
    const Expected<TemplateTarget, QStringList> target =
        templateTargetOf(QStringLiteral(" 10.0.1.7:1502 "), QStringLiteral("4"), ws.ctx->messages);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->slave, Ipv4Address::of({10, 0, 1, 7}));
    EXPECT_EQ(target->port, 1502);
    EXPECT_EQ(target->unit, 4);
    // Without a port in the text the target gets 502. Unit 0 is accepted.
    EXPECT_EQ(templateTargetOf(QStringLiteral("10.0.1.7"), QStringLiteral("0"), ws.ctx->messages)->port, 502);
    const Expected<TemplateTarget, QStringList> refused =
        templateTargetOf(QStringLiteral("10.0.1"), QStringLiteral("256"), ws.ctx->messages);
    ASSERT_FALSE(refused);
    // Both fields are checked even when the first is wrong, so one call gives both messages, the
    // slave's first.
    EXPECT_EQ(refused.error(), (QStringList{ws.ctx->msg(Msg::SignalSlaveWrong).arg(QStringLiteral("10.0.1")),
                                            ws.ctx->msg(Msg::SignalUnitWrong).arg(QStringLiteral("256"))}));
    EXPECT_FALSE(templateTargetOf(QStringLiteral("10.0.1.7"), QStringLiteral("-1"), ws.ctx->messages));
}

} // namespace
} // namespace marvex::test
