// The rules every file dialog and every window place of the program share, and how the
// program settings keep them.
#include "TestSupport.h"
#include "core/shell/FileChoice.h"
#include "core/shell/ProgramSettings.h"
#include "core/shell/WindowPlace.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

TEST(FileChoice, TheFiltersExtensionGoesOnlyOnANameWithoutOne)
{
    struct Case {
        const char* path;
        const char* filter;
        const char* saved;
    };
    const Case cases[] = {
        {"/d/Plant", "*.txt", "/d/Plant.txt"},
        {"/d/Plant", "CSV file (*.csv)", "/d/Plant.csv"},
        {"/d/Plant.", "*.png", "/d/Plant.png"},
        {"/d/Plant.log", "*.txt", "/d/Plant.log"}, // an extension of the user's stays
        {"/d/Plant.CSV", "CSV file (*.csv)", "/d/Plant.CSV"},
        {"/d/v1.2/Plant", "*.txt", "/d/v1.2/Plant.txt"}, // a dot in the folder is no extension
        {"/d/Plant", "All (*)", "/d/Plant"},
        {"/d/Plant", "Tables (*.csv *.txt)", "/d/Plant"}, // several patterns: no single extension
        {"", "*.txt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withFilterExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.saved))
            << c.path << " " << c.filter;
}

TEST(FileChoice, EachKindOpensInItsLastFolderWhileItExists)
{
    TempWorkspace ws;
    ProgramSettings settings;
    const QString fallback = ws.path(QStringLiteral("PROJECTS"));
    const QString logs = ws.path(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    EXPECT_EQ(startFolder(settings, FileKind::Log, fallback), fallback);

    keepFolder(settings, FileKind::Log, QDir(logs).filePath(QStringLiteral("run.txt")));
    EXPECT_EQ(settings.lastFolders.at(QStringLiteral("log")), logs);
    EXPECT_EQ(startFolder(settings, FileKind::Log, fallback), logs);
    EXPECT_EQ(startFolder(settings, FileKind::Csv, fallback), fallback); // kinds are kept apart
    keepFolder(settings, FileKind::Log, QString());                      // a cancelled dialog keeps none
    EXPECT_EQ(startFolder(settings, FileKind::Log, fallback), logs);

    ASSERT_TRUE(QDir(logs).removeRecursively());
    EXPECT_EQ(startFolder(settings, FileKind::Log, fallback), fallback);
}

TEST(FileChoice, TheProposedNameFollowsTheConfiguration)
{
    EXPECT_EQ(proposedFileName(QStringLiteral("Plant1"), QStringLiteral("log"), QStringLiteral(".txt")),
              QStringLiteral("Plant1 log.txt"));
    EXPECT_EQ(proposedFileName(QStringLiteral("Plant1"), QString(), QStringLiteral(".gsd")),
              QStringLiteral("Plant1.gsd"));
    EXPECT_EQ(proposedFileName(QString(), QStringLiteral("trend"), QStringLiteral(".png")),
              QStringLiteral("trend.png"));
}

TEST(WindowPlace, AKeptPlaceComesBackOnTheScreen)
{
    const QRect screen(0, 0, 1366, 728); // 1366 x 768 without a 40 px task bar
    const QSize minimum(400, 300);
    struct Case {
        QRect kept;
        QRect placed;
    };
    const Case cases[] = {
        {{100, 50, 600, 400}, {100, 50, 600, 400}},    // on the screen: as it was
        {{1200, 600, 600, 400}, {766, 328, 600, 400}}, // partly off: moved back in
        {{-300, -80, 600, 400}, {0, 0, 600, 400}},
        {{10, 10, 2000, 900}, {0, 0, 1366, 728}}, // larger than the screen: shrunk to it
        {{10, 10, 200, 100}, {10, 10, 400, 300}}, // never below the window's minimum
        {{10, 10, 0, 400}, {}},                   // no size: no place
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeWithin(c.kept, screen, minimum), c.placed) << c.kept.x() << "," << c.kept.y();
    // A screen smaller than the minimum: the minimum at the screen's corner.
    EXPECT_EQ(placeWithin({50, 50, 600, 400}, {0, 0, 300, 200}, minimum), QRect(0, 0, 400, 300));
}

TEST(ProgramSettingsFile, KeepsTheFoldersAndWindowPlacesAndSkipsWhatItCannotRead)
{
    TempWorkspace ws;
    const QString path = ws.path(QStringLiteral("Marvex.xml"));
    ProgramSettings settings;
    settings.lastFolders[QStringLiteral("gsd")] = QStringLiteral("C:/Plants/GSD files");
    settings.windowPlaces[QStringLiteral("TFBootTCP")] = QRect(-20, 40, 460, 233);
    ASSERT_TRUE(settings.save(path));
    ProgramSettings read;
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read, settings);

    writeFile(path, "<Conf_Settings><lastfolders><folder kind=\"csv\"></folder><folder>C:/x</folder>"
                    "<folder kind=\"log\">C:/logs</folder></lastfolders><lastwindows>"
                    "<window name=\"A\">1 2 3</window><window name=\"B\">1 2 0 4</window>"
                    "<window name=\"C\">1 2 x 4</window><window name=\"D\">5 6 7 8</window></lastwindows>"
                    "</Conf_Settings>");
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read.lastFolders, (std::map<QString, QString>{{QStringLiteral("log"), QStringLiteral("C:/logs")}}));
    EXPECT_EQ(read.windowPlaces, (std::map<QString, QRect>{{QStringLiteral("D"), QRect(5, 6, 7, 8)}}));
}
