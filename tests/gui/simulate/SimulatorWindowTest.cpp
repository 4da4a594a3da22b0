// The simulator window offscreen, driven by objectName against a pymodbus slave on 127.0.0.1
// reached through the window's substitution table; and its button in the main window.
#include "HexTexts.h"
#include "ImageTestSupport.h"
#include "core/shell/Configurations.h"
#include "ModalWatch.h"
#include "ModbusTestServer.h"
#include "WindowTestSupport.h"
#include "core/simulate/HexBytes.h"
#include "gui/common/GuiPrompter.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/simulate/SimLogView.h"
#include "gui/simulate/USimulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QCompleter>
#include <QLineEdit>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTableWidget>
#include <QTextBlock>
#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

Row plant(Row row)
{
    return row.set("IP1", "10")
        .set("IP2", "1")
        .set("IP3", "2")
        .set("IP4", "3")
        .set("Port", "502")
        .set("PollTime", "50");
}

// Column numbers of G_Requests; a change to the order of its columns must be repeated here.
enum Column { C_Mnemonic = 2, C_Slave = 3, C_State = 7, C_Exception = 11, C_Data = 12 };

struct SimulatorWindow : ::testing::Test {
    SimulatorWindow()
        : window(*config.ws.ctx, config.ws.prompter)
    {
        config.putParGen(parGenXml({{"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "4"}}));
        config.putSdo(sdoXml(
            {plant(readRow().set("Address_Mod", "0").set("NPoint", "2")),
             plant(readRow().set("Type", "Coil Status").set("NPoint", "10").set("Address_Profi", "4").set("Bit", "3")),
             plant(readRow().set("Address_Mod", "500").set("Address_Profi", "6"))},
            {plant(writeRow()
                       .set("Address_Mod", "90")
                       .set("Address_Profi", "0")
                       .set("PollTime", "50")
                       .set("OnChange", "Y"))}));
    }
    QString cell(int row, int column)
    {
        QAbstractItemModel* model = child<QTableView>(window, "G_Requests")->model();
        return model->data(model->index(row, column)).toString();
    }
    void substitute(const QString& slave, const QString& target)
    {
        child<QPushButton>(window, "Btn_Add_Substitution")->click();
        QTableWidget* table = child<QTableWidget>(window, "G_Substitutions");
        const int row = table->rowCount() - 1;
        table->setItem(row, 0, new QTableWidgetItem(slave));
        table->setItem(row, 1, new QTableWidgetItem(target));
    }
    void setOutput(int column, const char* text)
    {
        child<QTableWidget>(window, "G_Output")->item(0, column)->setText(QString::fromLatin1(text));
    }
    QTableWidgetItem* input(int index)
    {
        QTableWidget* grid = child<QTableWidget>(window, "G_Input");
        return grid->item(index / grid->columnCount(), index % grid->columnCount());
    }
    bool running() const { return window.simulator() && window.simulator()->running(); }
    // Sends the slave of every row to a port where nothing listens: each request logs that its
    // connection was refused.
    void startRefused()
    {
        substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()));
        child<QPushButton>(window, "Btn_Start")->click();
        ASSERT_TRUE(runUntil([&] { return !log().isEmpty(); }));
    }
    QString log() { return child<QPlainTextEdit>(window, "M_Errors")->toPlainText(); }
    // The question before closing, with the reasons given.
    QString closeQuestion(std::initializer_list<Msg> reasons) const
    {
        QStringList lines;
        for (Msg m : reasons)
            lines << config.ws.ctx->msg(m);
        return config.ws.ctx->msg(Msg::SimCloseQuestion) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    }
    // The answers offered by the last question before closing.
    QStringList offered() const
    {
        const auto& boxes = config.ws.prompter.boxes;
        const auto last = std::find_if(boxes.rbegin(), boxes.rend(),
                                       [](const RecordingPrompter::Box& b) { return b.kind == b.BeforeClosing; });
        return last == boxes.rend() ? QStringList() : last->offered;
    }

    // The window is built on this configuration, so it is declared first and destroyed last.
    ImageConfiguration config;
    TFSimulator window;
};

TEST_F(SimulatorWindow, RunsTheRequestsAndShowsTheAreasWithEachByteTiedToItsRequests)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    EXPECT_EQ(child<QTableView>(window, "G_Requests")->model()->rowCount(), 4);
    EXPECT_FALSE(child<QPushButton>(window, "Btn_Stop")->isEnabled());
    substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    setOutput(0, "ab");
    setOutput(1, "CD");
    setOutput(2, "xyz"); // not a byte: put back
    EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 2)->text(), QStringLiteral("00"));

    child<QPushButton>(window, "Btn_Start")->click();
    EXPECT_TRUE(running());
    EXPECT_FALSE(child<QPushButton>(window, "Btn_Start")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(window, "CB_Allow_Writes")->isEnabled());
    ASSERT_TRUE(runUntil([&] {
        return cell(0, C_State) == QLatin1String("answered") && cell(1, C_State) == QLatin1String("answered")
               && input(4)->text().startsWith(QLatin1String("48"));
    })) << cell(0, C_State).toStdString()
        << " / " << cell(0, C_Exception).toStdString() << " / " << input(4)->text().toStdString();

    // Registers as hex; the bytes of the bit row (coils 0..9 from bit 3 of byte 4) with their
    // bits, those of no request as dots.
    EXPECT_EQ(input(0)->text(), QStringLiteral("03"));
    EXPECT_EQ(input(1)->text(), QStringLiteral("E8"));
    EXPECT_EQ(input(4)->text(), QStringLiteral("48\n01001..."));
    EXPECT_EQ(input(5)->text(), QStringLiteral("12\n...10010"));
    EXPECT_EQ(input(3)->toolTip(), QStringLiteral("Byte 3: read list, row 1"));
    EXPECT_EQ(input(5)->toolTip(), QStringLiteral("Byte 5: read list, row 2"));
    EXPECT_EQ(input(6)->toolTip(), QStringLiteral("Byte 6: read list, row 3"));
    EXPECT_EQ(input(7)->toolTip(), QStringLiteral("Byte 7: read list, row 3"));
    EXPECT_EQ(input(8)->toolTip(), QStringLiteral("Byte 8: no request"));
    EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 0)->toolTip(),
              QStringLiteral("Byte 0: write list, row 1"));

    // The exception in the table and in the log; the write only shown.
    ASSERT_TRUE(runUntil([&] { return !cell(2, C_Exception).isEmpty(); }));
    EXPECT_EQ(cell(2, C_Exception), QStringLiteral("exception 02 Illegal Data Address"));
    EXPECT_TRUE(child<QPlainTextEdit>(window, "M_Errors")
                    ->toPlainText()
                    .contains(QLatin1String("read list, row 3: exception 02 Illegal Data Address")));
    ASSERT_TRUE(runUntil([&] { return cell(3, C_Data) == QLatin1String("AB CD"); }));
    EXPECT_EQ(cell(3, C_State), QStringLiteral("not sent: writes are off"));
    EXPECT_EQ(server.get("hr", 90, 1), (QList<int>{1090}));

    // Stopped, writes allowed, started again: the slave's register is read into the output
    // area first, and nothing is written until the question is answered.
    child<QPushButton>(window, "Btn_Stop")->click();
    EXPECT_FALSE(running());
    child<QCheckBox>(window, "CB_Allow_Writes")->setChecked(true);
    config.ws.prompter.answers = {true};
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return !config.ws.prompter.questions().isEmpty(); }));
    EXPECT_EQ(config.ws.prompter.questions(),
              QStringList{QStringLiteral("Send the write request now? 1 write request to 1 slave; the output area "
                                         "holds the values read from the slave.")});
    EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 0)->text(), QStringLiteral("04"));
    EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 1)->text(), QStringLiteral("42"));
    // On change, and the slave holds its bytes: up to date, not sent.
    ASSERT_TRUE(runUntil([&] { return cell(3, C_State) == QLatin1String("up to date"); }));
    runFor(200);
    EXPECT_EQ(server.get("hr", 90, 1), (QList<int>{1090})) << "the plant keeps its value";
    setOutput(0, "ab");
    setOutput(1, "01");
    ASSERT_TRUE(runUntil([&] { return server.get("hr", 90, 1) == QList<int>{0xAB01}; }));
    config.ws.prompter.closeAnswers = {CloseAnswer::Close};
    window.reject();
    EXPECT_FALSE(running()) << "closing the window stops the run";
}

// A cell of the output area refuses, with the reason, what marvex-cli simulate --out refuses,
// and more than one byte; the cell shows its byte again.
TEST_F(SimulatorWindow, AnOutputCellTakesOneByteAndRefusesWhatTheCliRefuses)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QTableWidgetItem* cell = child<QTableWidget>(window, "G_Output")->item(0, 1);
    setOutput(1, "7f");
    QStringList reasons;
    for (const QString& text : kTextsOfNoBytes) {
        cell->setText(text);
        EXPECT_EQ(cell->text(), QStringLiteral("7F")) << text.toStdString();
        reasons << readHexBytes(text, english()).error();
    }
    cell->setText(QStringLiteral("abcd"));
    EXPECT_EQ(cell->text(), QStringLiteral("7F"));
    reasons << english().msg(Msg::SimCellOneByte).arg(QStringLiteral("abcd")).arg(2);
    EXPECT_EQ(config.ws.prompter.errors(), reasons);
}

// A row's tooltip is its line of the run's report and the stopped run gives its verdict, in the
// language in use, as marvex-cli prints them.
TEST_F(SimulatorWindow, ReportsEachRequestAndTheVerdictInTheLanguageInUse)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(config.ws.ctx->messages.Load_Language_File(fixturePath(QStringLiteral("../languages/German.lng"))));
    window.Set_Lang();
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return !cell(2, C_Exception).isEmpty() && cell(0, C_State) == "beantwortet"; }));
    child<QPushButton>(window, "Btn_Stop")->click();
    QAbstractItemModel* model = child<QTableView>(window, "G_Requests")->model();
    const auto tip = [&](int row) { return model->data(model->index(row, C_State), Qt::ToolTipRole).toString(); };
    EXPECT_TRUE(tip(0).startsWith(QStringLiteral("Leseliste, Zeile 1: 127.0.0.1:%1 ").arg(server.port())))
        << tip(0).toStdString();
    EXPECT_TRUE(tip(0).contains(QStringLiteral(", Adresse 0, Punkte 2: beantwortet, Antworten ")))
        << tip(0).toStdString();
    EXPECT_TRUE(tip(3).endsWith(
        QStringLiteral(": nicht gesendet: Schreiben ist aus, Antworten 0, Fehler 0, würde 00 00 senden")))
        << tip(3).toStdString();
    EXPECT_EQ(child<QLabel>(window, "L_Verdict")->text().toStdString(),
              "Leseliste, Zeile 3 wurde nicht beantwortet: Ausnahme 02 Unzulässige Datenadresse");
    // Without the row that is never answered, the verdict says every read request was.
    config.putSdo(sdoXml({plant(readRow().set("Address_Mod", "0").set("NPoint", "2"))}, {}));
    ASSERT_TRUE(window.Load_Configuration());
    EXPECT_TRUE(child<QLabel>(window, "L_Verdict")->text().isEmpty());
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return cell(0, C_State) == "beantwortet"; }));
    child<QPushButton>(window, "Btn_Stop")->click();
    EXPECT_EQ(child<QLabel>(window, "L_Verdict")->text().toStdString(), "Jede Leseanfrage wurde beantwortet.");
}

TEST_F(SimulatorWindow, MarksOldValuesSavesTheLogAndRemembersTheSubstitutions)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    config.putSdo(
        sdoXml({plant(readRow().set("Address_Mod", "0").set("NPoint", "2").set("Mnemonic", "Tank level"))}, {}));
    auto server = std::make_unique<PyModbusServer>();
    ASSERT_TRUE(server->ready());
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    const QString target = QStringLiteral("127.0.0.1:%1").arg(server->port());
    substitute(QStringLiteral("10.1.2.3"), target);
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return cell(0, C_State) == QLatin1String("answered"); }));
    EXPECT_EQ(cell(0, C_Mnemonic), QStringLiteral("Tank level"));
    EXPECT_EQ(cell(0, C_Slave), QStringLiteral("10.1.2.3:502 \u2192 %1 (1)").arg(target));
    EXPECT_EQ(input(0)->background(), QBrush());

    // The slave stops: its bytes keep their values and are marked, the tooltip telling when.
    server->kill();
    ASSERT_TRUE(runUntil([&] { return input(0)->background() != QBrush(); }, 5000));
    EXPECT_EQ(input(0)->text(), QStringLiteral("03"));
    EXPECT_TRUE(input(1)->toolTip().startsWith(QStringLiteral("Byte 1: read list, row 1\nlast answered at ")))
        << input(1)->toolTip().toStdString();
    EXPECT_EQ(input(4)->background(), QBrush()) << "a byte of no request is never marked";

    // Save Log writes the log as shown.
    const QString logPath = config.ws.path() + QStringLiteral("/simulator.log");
    QString logTitle;
    window.setLogFileChooser([&](QWidget*, const QString& title) {
        logTitle = title;
        // NOLINTNEXTLINE(performance-no-automatic-move): a copy for each call; logPath is no local of the lambda
        return logPath;
    });
    window.Btn_Save_LogClick();
    EXPECT_EQ(logTitle, config.ws.ctx->msg(Msg::FileTitleLog));
    EXPECT_EQ(QString::fromUtf8(readFile(logPath)).trimmed(),
              child<QPlainTextEdit>(window, "M_Errors")->toPlainText().trimmed());
    EXPECT_FALSE(child<QPlainTextEdit>(window, "M_Errors")->toPlainText().isEmpty());
    EXPECT_EQ(config.ws.prompter.informations(),
              QStringList{QStringLiteral("The log was written to %1.").arg(logPath)});

    // The substitutions come back with the configuration.
    child<QPushButton>(window, "Btn_Stop")->click();
    ASSERT_TRUE(window.Load_Configuration());
    QTableWidget* table = child<QTableWidget>(window, "G_Substitutions");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("10.1.2.3:502"));
    EXPECT_EQ(table->item(0, 1)->text(), target);
}

TEST_F(SimulatorWindow, RefusesASubstitutionOfTheWrongFormAndDoesNotStart)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:1502"));
    // The first entry is well formed; this one has no port after the host, and the start must stop
    // at it.
    substitute(QStringLiteral("10.1.2.3"), QStringLiteral("localhost"));
    child<QPushButton>(window, "Btn_Start")->click();
    EXPECT_FALSE(running());
    EXPECT_EQ(
        config.ws.prompter.errors(),
        QStringList{QStringLiteral("10.1.2.3=localhost is not a substitution of the form A.B.C.D[:PORT]=HOST:PORT")});
    // Rows count from 0, so the selection has moved to the second entry, the one named in the
    // error.
    EXPECT_EQ(child<QTableWidget>(window, "G_Substitutions")->currentRow(), 1);
    EXPECT_TRUE(child<QPushButton>(window, "Btn_Start")->isEnabled());
}

// Enter in a cell's editor: the edit ends once the event loop has run.
void pressEnter(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sizes the user gives the panes come back at the next opening; a splitter that has another
// number of panes than when they were kept keeps the window's layout.
TEST_F(SimulatorWindow, KeepsThePaneSizesTheUserLeftForTheNextOpening)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QSplitter* panes = child<QSplitter>(window, "S_Panes");
    QSplitter* areas = child<QSplitter>(window, "S_Areas");
    ASSERT_EQ(panes->count(), 4);
    ASSERT_EQ(areas->count(), 4); // input, output, signals (hidden without signals), timing
    const QList<int> laidOut = panes->sizes();
    const int height = std::accumulate(laidOut.begin(), laidOut.end(), 0);
    panes->setSizes({height / 4, height / 4, height / 4, height - 3 * (height / 4)});
    const int width = areas->sizes()[0] + areas->sizes()[1] + areas->sizes()[3];
    areas->setSizes({width / 4, width / 4, 0, width - 2 * (width / 4)});
    const QList<int> left = panes->sizes();
    const QList<int> leftAreas = areas->sizes();
    ASSERT_NE(left, laidOut);
    window.reject();
    ASSERT_FALSE(window.isVisible());

    TFSimulator again(*config.ws.ctx, config.ws.prompter);
    ASSERT_TRUE(again.Load_Configuration());
    showAndWait(again);
    EXPECT_EQ(child<QSplitter>(again, "S_Panes")->sizes(), left);
    EXPECT_EQ(child<QSplitter>(again, "S_Areas")->sizes(), leftAreas);
    again.reject();

    config.ws.ctx->settings.paneSizes[QStringLiteral("TFSimulator/S_Panes")] = {10, 10, 10, 10, 10};
    TFSimulator other(*config.ws.ctx, config.ws.prompter);
    ASSERT_TRUE(other.Load_Configuration());
    showAndWait(other);
    EXPECT_EQ(child<QSplitter>(other, "S_Panes")->sizes(), laidOut);
}

// Another panel takes a pane of its own with one line, below the requests or beside the areas;
// the requests keep most of the height.
TEST_F(SimulatorWindow, APanelTakesAPaneOfItsOwnWithOneLine)
{
    auto* below = new QLabel(QStringLiteral("below the requests"));
    window.panes()->insertWidget(2, below);
    auto* beside = new QLabel(QStringLiteral("beside the areas"));
    window.areaPanes()->addWidget(beside);
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    const QList<int> sizes = window.panes()->sizes();
    ASSERT_EQ(sizes.size(), 5);
    EXPECT_EQ(std::max_element(sizes.begin(), sizes.end()) - sizes.begin(), 1) << "the requests";
    EXPECT_GE(below->height(), below->sizeHint().height());
    EXPECT_GT(beside->width(), 0);
}

// Twelve requests of every type, one with a long Mnemonic, all sent to a port where nothing
// listens.
void putManyRequests(ImageConfiguration& config)
{
    std::vector<Row> reads;
    reads.reserve(12);
    for (int k = 0; k < 12; ++k)
        reads.push_back(plant(readRow()
                                  .set("Type", k % 3 == 0   ? "Coil Status"
                                               : k % 3 == 1 ? "Input Register"
                                                            : "Holding Register")
                                  .set("Address_Mod", QString::number(10 * k))
                                  .set("NPoint", "4")
                                  .set("Address_Profi", QString::number(8 * k))
                                  .set("Mnemonic", k == 5 ? "Boiler house feed water temperature, upper sensor" : "")));
    config.putParGen(parGenXml({{"Profi_NB_IN", "100"}, {"Profi_NB_OUT", "8"}}));
    config.putSdo(sdoXml(reads, {plant(writeRow().set("Type", "Coil Status").set("NPoint", "12")),
                                 plant(writeRow().set("NPoint", "2").set("Address_Profi", "2"))}));
}

// In each shipped language, a cell shows its text whole, or its tooltip does: the list, the
// slave (where the substitution sends it too), the type, the state and the data always fit
// their columns; no cell wraps. At its size on a 1366 x 768 screen the window shows more than
// seven requests.
TEST_F(SimulatorWindow, ShowsEveryTextWholeOrInItsTooltipInEachLanguage)
{
    putManyRequests(config);
    QTableView* view = child<QTableView>(window, "G_Requests");
    EXPECT_FALSE(view->wordWrap());
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const auto fits = [&](const QString& text, int column) {
        return view->fontMetrics().horizontalAdvance(text) + margin <= view->columnWidth(column);
    };
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(config.ws.ctx->messages.Load_Language_File(
            fixturePath(QStringLiteral("../languages/%1.lng").arg(QLatin1String(language)))));
        window.Set_Lang();
        ASSERT_TRUE(window.Load_Configuration());
        showAndWait(window);
        if (child<QTableWidget>(window, "G_Substitutions")->rowCount() == 0)
            substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()));
        child<QPushButton>(window, "Btn_Start")->click();
        ASSERT_TRUE(runUntil([&] { return !cell(11, C_Exception).isEmpty(); }));
        child<QPushButton>(window, "Btn_Stop")->click();
        // The verdict names the twelve requests never answered: three lines and an ellipsis, so
        // that the requests keep their room, and all twelve in its tooltip.
        const QLabel* verdict = child<QLabel>(window, "L_Verdict");
        EXPECT_EQ(verdict->text().count(QLatin1Char('\n')), 3);
        EXPECT_EQ(verdict->toolTip().count(QLatin1Char('\n')), 11);
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString text = cell(row, column);
                if (fits(text, column))
                    continue;
                EXPECT_NE(column, 0) << "the list: " << text.toStdString();
                EXPECT_NE(column, 4) << "the type: " << text.toStdString();
                EXPECT_NE(column, C_Slave) << "the slave and where its requests go: " << text.toStdString();
                EXPECT_NE(column, C_State) << text.toStdString();
                EXPECT_NE(column, C_Data) << text.toStdString();
                EXPECT_TRUE(model->data(model->index(row, column), Qt::ToolTipRole).toString().contains(text))
                    << row << "/" << column << ": " << text.toStdString();
            }
        }
        for (const QString& text : window.simulator()->texts().stateTexts())
            EXPECT_TRUE(fits(text, C_State)) << text.toStdString();
    }
    int shown = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        shown += view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
    EXPECT_GT(shown, 7);
}

// The bytes of bit requests show their bits in the output area too, as typed and as read back;
// the cell's editor takes the byte as its two hex digits.
TEST_F(SimulatorWindow, TheOutputAreaShowsTheBitsOfItsBitRequests)
{
    config.putSdo(sdoXml(
        {plant(readRow())},
        {plant(writeRow().set("Address_Profi", "0")),
         plant(writeRow().set("Type", "Coil Status").set("NPoint", "5").set("Address_Profi", "2").set("Bit", "2"))}));
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QTableWidget* grid = child<QTableWidget>(window, "G_Output");
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("00\n.00000.."));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("00"));
    setOutput(2, "ab");
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("AB\n.01010.."));
    grid->editItem(grid->item(0, 2));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("AB"));
    editor->setText(QStringLiteral("ff"));
    pressEnter(editor);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("FF\n.11111.."));
    EXPECT_TRUE(config.ws.prompter.errors().isEmpty()) << config.ws.prompter.errors().join('\n').toStdString();
}

// What is typed into a cell of the output area that is not one byte is refused with its reason,
// and the cell shows its byte again.
TEST_F(SimulatorWindow, AnEntryTypedIntoAnOutputCellThatIsNoByteIsRefusedWithItsReason)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QTableWidget* grid = child<QTableWidget>(window, "G_Output");
    QStringList reasons;
    for (const char* typed : {"ZZ1", "a", "+f", " ab", "0x1"}) {
        SCOPED_TRACE(typed);
        grid->editItem(grid->item(0, 1));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->clear();
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        pressEnter(editor);
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("00"));
        reasons << readHexBytes(QString::fromLatin1(typed), english()).error();
        EXPECT_EQ(config.ws.prompter.errors(), reasons);
    }
}

// A slave out of reach is one line of the log, however many of its requests it stopped; the
// line's tooltip names them with their Mnemonics.
TEST_F(SimulatorWindow, ASlaveOutIsOneLineOfTheLogThatNamesItsRequestsOnDemand)
{
    config.putSdo(sdoXml({plant(readRow().set("Mnemonic", "Tank level")), plant(readRow().set("Address_Profi", "2")),
                          plant(readRow().set("Address_Profi", "4").set("Mnemonic", "Pump"))},
                         {plant(writeRow())}));
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    const int port = freeLocalPort();
    substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(port));
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return !log().isEmpty(); }));
    runFor(300);
    const QStringList lines = log().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1) << log().toStdString();
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("  slave 127.0.0.1:%1 out, 3 requests stopped: no connection to 127.0.0.1:%1: ").arg(port)))
        << lines[0].toStdString();
    auto* view = child<SimLogView>(window, "M_Errors");
    EXPECT_EQ(view->tipAt(view->cursorRect(QTextCursor(view->document()->firstBlock())).center()),
              QStringLiteral("The requests it stopped:\nread list, row 1 (Tank level)\nread list, row 2\n"
                             "read list, row 3 (Pump)"));
}

// Add puts the keyboard into the new row's first cell, which offers the configuration's slaves;
// Enter ends an edit and never presses a button; Remove asks first for a row that holds text.
TEST_F(SimulatorWindow, TheSubstitutionTableTakesTheKeyboardAndAsksBeforeItRemovesARow)
{
    config.putSdo(sdoXml({plant(readRow()), plant(readRow()).set("IP4", "7").set("Port", "1502")}, {}));
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QTableWidget* table = child<QTableWidget>(window, "G_Substitutions");
    for (QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->objectName().toStdString();

    child<QPushButton>(window, "Btn_Add_Substitution")->click();
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_EQ(table->currentColumn(), 0);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the keyboard is in the new row's first cell";
    ASSERT_TRUE(editor->completer());
    auto* slaves = qobject_cast<QStringListModel*>(editor->completer()->model());
    ASSERT_TRUE(slaves);
    EXPECT_EQ(slaves->stringList(), (QStringList{"10.1.2.3:502", "10.1.2.7:1502"}));
    QTest::keyClicks(editor, QStringLiteral("10.1.2.7:1502"));
    editor->completer()->popup()->hide();
    pressEnter(editor);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("10.1.2.7:1502"));
    EXPECT_FALSE(table->isPersistentEditorOpen(table->model()->index(0, 0)));
    EXPECT_FALSE(table->viewport()->findChild<QLineEdit*>() && table->viewport()->findChild<QLineEdit*>()->isVisible())
        << "Enter ends the edit";

    // Tab onto Remove, then Enter: nothing is removed, nothing asked.
    auto* remove = child<QPushButton>(window, "Btn_Remove_Substitution");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(config.ws.prompter.questions().isEmpty());

    // A row that holds text goes only when the user says so; an empty one goes at once.
    config.ws.prompter.answers = {false, true};
    table->setCurrentCell(0, 0);
    remove->click();
    EXPECT_EQ(table->rowCount(), 1);
    remove->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(config.ws.prompter.questions(),
              QStringList(2, QStringLiteral("Remove the substitution 10.1.2.7:1502=?")));
    child<QPushButton>(window, "Btn_Add_Substitution")->click();
    remove->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(config.ws.prompter.questions().size(), 2);
}

// Escape, the close box and a reject from the program all ask; the question names what would be
// lost and offers no saving when the log holds nothing unsaved.
enum class Closing { Escape, CloseBox, Reject };

void closeBy(TFSimulator& window, Closing way)
{
    switch (way) {
    case Closing::Escape: QTest::keyClick(&window, Qt::Key_Escape); break;
    case Closing::CloseBox: window.close(); break;
    case Closing::Reject: window.reject(); break;
    }
}

TEST_F(SimulatorWindow, EveryWayOfClosingAsksWhenTypedBytesWouldBeLost)
{
    RecordingPrompter& prompter = config.ws.prompter;
    for (Closing way : {Closing::Escape, Closing::CloseBox, Closing::Reject}) {
        SCOPED_TRACE(int(way));
        prompter.clear();
        ASSERT_TRUE(window.Load_Configuration());
        showAndWait(window);
        // A byte typed and put back as it was, and one refused (with its reason), lose nothing.
        setOutput(1, "7f");
        setOutput(1, "00");
        setOutput(2, "xyz");
        EXPECT_EQ(prompter.errors(), QStringList{readHexBytes(QStringLiteral("xyz"), english()).error()});
        closeBy(window, way);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(prompter.closeQuestions().isEmpty());

        showAndWait(window);
        setOutput(0, "ab");
        closeBy(window, way); // the recording prompter stays unless told otherwise
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(prompter.closeQuestions(), QStringList{closeQuestion({Msg::SimCloseOutputTyped})});
        EXPECT_EQ(offered(), (QStringList{QStringLiteral("Close"), QStringLiteral("Keep Open")}));
        EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 0)->text(), QStringLiteral("AB"));

        prompter.closeAnswers = {CloseAnswer::Close};
        closeBy(window, way);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(prompter.closeQuestions().size(), 2);
    }
}

TEST_F(SimulatorWindow, SavesTheLogFirstAndStaysWhenTheSaveIsCancelledOrFails)
{
    RecordingPrompter& prompter = config.ws.prompter;
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    ASSERT_NO_FATAL_FAILURE(startRefused());
    QString chosen;
    window.setLogFileChooser([&](QWidget*, const QString&) { return chosen; });
    const QStringList offeredRunning{QStringLiteral("Stop and Close"), QStringLiteral("Save Log First..."),
                                     QStringLiteral("Keep Open")};

    // The chooser cancelled, then a file that cannot be written: the window stays, and runs.
    prompter.closeAnswers = {CloseAnswer::SaveFirst, CloseAnswer::SaveFirst};
    QTest::keyClick(&window, Qt::Key_Escape);
    chosen = config.ws.path() + QStringLiteral("/no such folder/simulator.log");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(running());
    EXPECT_EQ(prompter.closeQuestions(), QStringList(2, closeQuestion({Msg::SimCloseLogNotSaved})));
    EXPECT_EQ(offered(), offeredRunning);
    EXPECT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.informations().isEmpty());

    // Saved: the file holds the log, the window closes and the run stops.
    prompter.clear();
    chosen = config.ws.path() + QStringLiteral("/simulator.log");
    prompter.closeAnswers = {CloseAnswer::SaveFirst};
    const QString shown = log();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(running());
    EXPECT_EQ(QString::fromUtf8(readFile(chosen)).trimmed(), shown.trimmed());
    EXPECT_EQ(prompter.informations(),
              QStringList{config.ws.ctx->msg(Msg::SimLogSaved).arg(QDir::toNativeSeparators(chosen))});

    // The log as saved loses nothing; the lines of the next run are unsaved again, until Save
    // Log saves them.
    prompter.clear();
    showAndWait(window);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(prompter.boxes.empty());
    showAndWait(window);
    const int lines = int(log().count(QLatin1Char('\n')));
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return log().count(QLatin1Char('\n')) > lines; }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(prompter.closeQuestions(), QStringList{closeQuestion({Msg::SimCloseLogNotSaved})});
    child<QPushButton>(window, "Btn_Save_Log")->click();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible()) << "a run with writes off and its log saved closes at once";
    EXPECT_FALSE(running());
    EXPECT_EQ(prompter.closeQuestions().size(), 1);
}

// With writes on, every run asks before it stops, unless its writes were declined; nothing else
// is lost here (the slave answers every request, and the output area holds the values read).
TEST_F(SimulatorWindow, ARunWithWritesOnAsksBeforeItStops)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    config.putSdo(sdoXml({plant(readRow().set("Address_Mod", "0").set("NPoint", "2"))},
                         {plant(writeRow().set("Address_Mod", "90").set("Address_Profi", "0"))}));
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    RecordingPrompter& prompter = config.ws.prompter;
    for (bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        prompter.clear();
        ASSERT_TRUE(window.Load_Configuration());
        showAndWait(window);
        substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        child<QCheckBox>(window, "CB_Allow_Writes")->setChecked(true);
        prompter.answers = {confirmed};
        child<QPushButton>(window, "Btn_Start")->click();
        ASSERT_TRUE(runUntil([&] { return !prompter.questions().isEmpty(); }));
        if (confirmed) {
            QTest::keyClick(&window, Qt::Key_Escape);
            EXPECT_TRUE(running());
            EXPECT_EQ(prompter.closeQuestions(), QStringList{closeQuestion({Msg::SimCloseStopsWrites})});
            EXPECT_EQ(offered(), (QStringList{QStringLiteral("Stop and Close"), QStringLiteral("Keep Open")}));
            prompter.closeAnswers = {CloseAnswer::Close};
        }
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(running());
        EXPECT_EQ(prompter.closeQuestions().size(), confirmed ? 2 : 0);
        EXPECT_TRUE(log().isEmpty());
    }
}

// The question whether the writes go out waits while the window asks whether it closes: it is
// asked after a Keep Open, and never once the window closed, which sends no write.
TEST_F(SimulatorWindow, TheWritesAreNotConfirmedWhileTheWindowAsksWhetherItCloses)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    config.putSdo(sdoXml({}, {plant(writeRow().set("Address_Mod", "90").set("Address_Profi", "0"))}));
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    RecordingPrompter& prompter = config.ws.prompter;
    for (CloseAnswer answer : {CloseAnswer::Stay, CloseAnswer::Close}) {
        SCOPED_TRACE(int(answer));
        prompter.clear();
        ASSERT_TRUE(window.Load_Configuration());
        showAndWait(window);
        substitute(QStringLiteral("10.1.2.3"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        child<QCheckBox>(window, "CB_Allow_Writes")->setChecked(true);
        child<QPushButton>(window, "Btn_Start")->click();
        setOutput(1, "77");
        prompter.closeAnswers = {answer};
        prompter.whileAskingBeforeClosing = [&] {
            EXPECT_TRUE(runUntil([&] { return window.simulator()->awaitingConfirmation(); }));
            runFor(100);
            EXPECT_TRUE(prompter.questions().isEmpty());
        };
        QTest::keyClick(&window, Qt::Key_Escape);
        prompter.whileAskingBeforeClosing = nullptr;
        EXPECT_EQ(prompter.closeQuestions(),
                  QStringList{closeQuestion({Msg::SimCloseStopsWrites, Msg::SimCloseOutputTyped})});
        if (answer == CloseAnswer::Stay) {
            ASSERT_TRUE(runUntil([&] { return !prompter.questions().isEmpty(); })); // answered Yes
            EXPECT_EQ(child<QTableWidget>(window, "G_Output")->item(0, 1)->text(), QStringLiteral("42"));
            setOutput(0, "ab");
            ASSERT_TRUE(runUntil([&] { return server.get("hr", 90, 1) == QList<int>{0xAB42}; }));
            prompter.closeAnswers = {CloseAnswer::Close};
            window.reject();
        } else {
            EXPECT_TRUE(prompter.questions().isEmpty());
            runFor(200);
            EXPECT_EQ(server.get("hr", 90, 1), (QList<int>{1090})) << "the plant keeps its value";
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(running());
        server.set("hr", 90, {1090});
    }
}

// The question as the program shows it: Keep Open is the default and what Escape gives.
TEST_F(SimulatorWindow, TheRealQuestionStaysOnEscapeAndClosesOnClose)
{
    GuiPrompter boxes;
    TFSimulator real(*config.ws.ctx, boxes);
    ASSERT_TRUE(real.Load_Configuration());
    showAndWait(real);
    child<QTableWidget>(real, "G_Output")->item(0, 0)->setText(QStringLiteral("ab"));
    for (const char* press : {"Escape", "Close"}) {
        SCOPED_TRACE(press);
        QStringList buttons;
        QString defaultButton;
        const ModalWatch watch = whenModalReady<QMessageBox>({}, [&](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                buttons << b->text();
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            if (QLatin1String(press) == QLatin1String("Escape"))
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box.buttons())
                    if (b->text() == QLatin1String("Close"))
                        b->click();
        });
        QTest::keyClick(&real, Qt::Key_Escape);
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Close"), QStringLiteral("Keep Open")}));
        EXPECT_EQ(defaultButton, QStringLiteral("Keep Open"));
        EXPECT_EQ(real.isVisible(), QLatin1String(press) == QLatin1String("Escape"));
    }
}

TEST(SimulatorButton, NeedsAnOpenConfigurationThatBuilds)
{
    ImageConfiguration config;
    TFMarvexeFirmWare main(*config.ws.ctx, config.ws.prompter);
    main.setSaveOnClose(false);
    config.ws.ctx->configuration = ActiveConfiguration{};
    child<QPushButton>(main, "Btn_Simulator")->click();
    EXPECT_EQ(config.ws.prompter.errors(), QStringList{config.ws.ctx->msg(Msg::ProjectNotValid)});

    config.ws.prompter.clear();
    config.ws.ctx->configuration =
        openConfiguration(config.ws.ctx->workspace, QStringLiteral("plant"), config.ws.ctx->messages).value();
    config.putParGen(parGenXml());
    config.putSdo(sdoXml({readRow().drop("NPoint")}, {}));
    child<QPushButton>(main, "Btn_Simulator")->click();
    ASSERT_EQ(config.ws.prompter.errors().size(), 1);
    EXPECT_EQ(config.ws.prompter.errors().first(),
              config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("1", "ProfiBUS_IN", "NPoint"));

    config.ws.prompter.clear();
    config.putSdo(sdoXml({readRow()}, {}));
    QString opened;
    const ModalWatch watch = whenModalReady<QDialog>({}, [&](QDialog& dialog) {
        opened = dialog.objectName();
        dialog.reject();
    });
    child<QPushButton>(main, "Btn_Simulator")->click();
    EXPECT_EQ(opened, QStringLiteral("TFSimulator"));
    EXPECT_TRUE(config.ws.prompter.boxes.empty());
}

// The program closes its windows at the end of a session starting with the modal one, so the
// Simulator asks there too, and a Keep Open keeps the program open. (A close box of the main
// window does nothing while the Simulator is up: the window system's close of a window that a
// modal dialog blocks is not delivered.)
TEST(SimulatorButton, ClosingTheProgramWhileTheSimulatorIsOpenAsksFirst)
{
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Profi_NB_OUT", "4"}}));
    config.putSdo(sdoXml({readRow()}, {writeRow().set("Address_Profi", "0")}));
    TFMarvexeFirmWare main(*config.ws.ctx, config.ws.prompter);
    main.setSaveOnClose(false);
    showAndWait(main);
    bool stayed = false;
    const ModalWatch watch = whenModalReady<TFSimulator>(QStringLiteral("TFSimulator"), [&](TFSimulator& simulator) {
        child<QTableWidget>(simulator, "G_Output")->item(0, 0)->setText(QStringLiteral("12"));
        QApplication::closeAllWindows();
        stayed = simulator.isVisible() && main.isVisible();
        config.ws.prompter.closeAnswers = {CloseAnswer::Close};
        QApplication::closeAllWindows();
    });
    child<QPushButton>(main, "Btn_Simulator")->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(config.ws.prompter.closeQuestions().size(), 2);
    EXPECT_FALSE(main.isVisible());
}

} // namespace
} // namespace marvex::test
