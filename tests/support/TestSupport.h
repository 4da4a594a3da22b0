#pragma once
// Helpers shared by the tests: a recording Prompter, a temporary workspace with an
// AppContext, file helpers and a runner for marvex-cli.
#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace marvex {
// Failure messages name an entry by its index.
inline void PrintTo(Msg m, std::ostream* os)
{
    *os << "Msg(" << int(m) << ")";
}
} // namespace marvex

namespace marvex::test {

// Records every box and answers questions from a script (Yes when the script is empty,
// unless defaultAnswer says otherwise; a question before closing stays unless closeAnswers
// says otherwise).
class RecordingPrompter : public Prompter {
public:
    struct Box {
        enum Kind { Error, Question, Information, BeforeClosing } kind;
        QString text;
        QStringList offered = {}; // the answers of a question before closing, as their buttons say
    };
    void error(QWidget*, const QString& text) override { boxes.push_back({Box::Error, text}); }
    bool question(QWidget*, const QString& text) override
    {
        boxes.push_back({Box::Question, text});
        if (answers.empty())
            return defaultAnswer;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void information(QWidget*, const QString& text) override { boxes.push_back({Box::Information, text}); }
    // An answer whose button is not offered is a failure of the test, and stays.
    CloseAnswer askBeforeClosing(QWidget*, const CloseQuestion& q) override
    {
        QStringList offered{q.close};
        if (!q.save.isEmpty())
            offered << q.save;
        offered << q.stay;
        boxes.push_back({Box::BeforeClosing, q.text, offered});
        if (whileAskingBeforeClosing)
            whileAskingBeforeClosing();
        if (closeAnswers.empty())
            return CloseAnswer::Stay;
        const CloseAnswer a = closeAnswers.front();
        closeAnswers.pop_front();
        if (a == CloseAnswer::SaveFirst && q.save.isEmpty()) {
            ADD_FAILURE() << "the question before closing offers no saving: " << q.text.toStdString();
            return CloseAnswer::Stay;
        }
        return a;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Box& b : boxes)
            t << b.text;
        return t;
    }
    QStringList errors() const { return textsOf(Box::Error); }
    QStringList questions() const { return textsOf(Box::Question); }
    QStringList informations() const { return textsOf(Box::Information); }
    QStringList closeQuestions() const { return textsOf(Box::BeforeClosing); }
    void clear() { boxes.clear(); }

    std::vector<Box> boxes;
    std::deque<bool> answers;
    std::deque<CloseAnswer> closeAnswers;
    // Runs while a question before closing is up, as the event loop of a real box would.
    std::function<void()> whileAskingBeforeClosing;
    bool defaultAnswer = true;

private:
    QStringList textsOf(Box::Kind k) const
    {
        QStringList t;
        for (const Box& b : boxes)
            if (b.kind == k)
                t << b.text;
        return t;
    }
};

// A temporary workspace folder with a context on it: MASTER, PROJECTS and LANGUAGE exist,
// the built-in texts are loaded and the recording prompter is installed.
struct TempWorkspace {
    TempWorkspace();
    QString path(const QString& relative = QString()) const;
    // Creates PROJECTS/name (and bin) and opens it in the context.
    QString makeConfiguration(const QString& name);
    // marvex-cli started on this workspace speaks that shipped language ("German").
    void speak(const char* language) const;

    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    RecordingPrompter prompter;
};

// The table with the built-in English texts.
const MessageTable& english();

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Puts a file on every name an unreadable file can be kept under (path.bad, path.bad.1, ...),
// so that keeping it fails the way it does once a hundred copies have piled up.
void takeEveryKeptCopyName(const QString& path);

// A fixture file under tests/ (path relative to the tests folder).
QString fixturePath(const QString& relative);
QByteArray fixture(const QString& relative);

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs marvex-cli with --workspace root and the arguments.
CliResult runCli(const QString& root, const QStringList& args, const QByteArray& input = {});

// Whether this Windows test program runs under Wine, whose fonts and desktop are not Windows's.
bool runningUnderWine();

} // namespace marvex::test

// Skips a test of a POSIX mechanism in a Windows build, with the reason.
#ifdef _WIN32
#define MARVEX_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#define MARVEX_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
// The test slave of the simulator tests is a Python program (pymodbus); a Windows build cannot
// start it.
#define MARVEX_NEEDS_PYTHON_SLAVE()                                                                                    \
    MARVEX_SKIP_ON_WINDOWS("the test slave is a Python program (pymodbus); the framing and the answer "                \
                           "checks run here through the hostile-slave suite")
