// Start-up figures: loading a language file that sets all 368 entries, and `marvex --smoke`
// from start to exit side by side with a minimal Qt Widgets program that creates one dialog.
#include "core/lang/LanguageTemplate.h"
#include "core/lang/MessageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times only Load_Language: the file is written once before the loop, from a template of the same
// table that each pass then loads into again.
void BM_LoadLanguageFile(benchmark::State& state)
{
    QTemporaryDir dir;
    marvex::MessageTable table;
    table.Load_Default_Messages();
    // Entry 5 becomes "Testo tradotto numero 5 è", so each text is distinct and holds a character
    // outside ASCII.
    for (int i = 0; i < table.Message_Count(); ++i)
        table.replace(i, QStringLiteral("Testo tradotto numero %1 \u00E8").arg(i));
    const QString path = dir.filePath(QStringLiteral("Italiano.lng"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(marvex::languageTemplate(table));
    // Closing flushes QFile's buffer; without it the loads could read a truncated file.
    file.close();
    for (auto _ : state) {
        const bool loaded = table.Load_Language(dir.path(), QStringLiteral("Italiano")).ok();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMicrosecond);

void runToExit(benchmark::State& state, const QString& program, const QStringList& args)
{
    auto env = QProcessEnvironment::systemEnvironment();
    // A platform already set by the caller wins; otherwise the child draws offscreen and needs no
    // display.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Blocks until the child exits; false after 60 s or if it could not start.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("program failed");
    }
}

void BM_MinimalQtDialog(benchmark::State& state)
{
    // Literal concatenation builds the path, so the macro must expand to a string literal.
    runToExit(state, QStringLiteral(MARVEX_BENCH_DIR "/bench/bench_minimal_dialog"), {});
}
BENCHMARK(BM_MinimalQtDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MarvexSmoke(benchmark::State& state)
{
    // Made once outside the loop, so all 20 runs share one folder and later runs find what earlier
    // ones left.
    QTemporaryDir workspace;
    runToExit(state, QStringLiteral(MARVEX_GUI),
              {QStringLiteral("--workspace"), workspace.path(), QStringLiteral("--smoke")});
}
BENCHMARK(BM_MarvexSmoke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
