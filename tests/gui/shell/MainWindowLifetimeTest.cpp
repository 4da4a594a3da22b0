// The main window owns the client of the version query and the windows that use it: the
// windows go first, so none of them ever holds a client that is already destroyed.
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/options/HttpGetter.h"
#include "gui/options/USoftOptions.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

// Notes, when it is destroyed, whether the options window that uses it still exists.
struct WatchingGetter : HttpGetter {
    explicit WatchingGetter(bool& optionsAliveAtEnd)
        : optionsAliveAtEnd_(optionsAliveAtEnd)
    {
    }
    ~WatchingGetter() override { optionsAliveAtEnd_ = !options.isNull(); }
    Result<QByteArray> get(const QUrl&, const HttpHeaders&) override { return fail(QStringLiteral("no answer")); }

    QPointer<TFSoftOptions> options;
    bool& optionsAliveAtEnd_;
};

} // namespace

TEST(MainWindowLifetime, TheVersionQueryClientOutlivesTheWindowsThatUseIt)
{
    test::TempWorkspace ws;
    bool optionsAliveAtEnd = true;
    {
        TFMarvexeFirmWare window(*ws.ctx, ws.prompter);
        window.setSaveOnClose(false);
        auto getter = std::make_unique<WatchingGetter>(optionsAliveAtEnd);
        getter->options = test::child<TFSoftOptions>(window, "TFSoftOptions");
        window.setHttpGetter(std::move(getter));
    }
    EXPECT_FALSE(optionsAliveAtEnd);
}
