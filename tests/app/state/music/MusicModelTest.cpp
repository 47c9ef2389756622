// The music model's start-up from music.json and music.sqlite, its rescans (first, periodic,
// on folder changes, never overlapping), the track list as views see it, and search.
#include "MusicTestKit.hpp"
#include "ZazidEvoz/core/MediaFolders.hpp"
#include "ZazidEvoz/music/MusicDatabase.hpp"
#include "ZazidEvoz/platform/Text.hpp"
#include "state/Tasks.hpp"
#include "support/HeldPassage.hpp"
#include "support/LyricsSite.hpp"
#include "support/RawSqlite.hpp"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using ZazidEvoz::MusicDatabase;
using ZazidEvoz::Track;

namespace {

// Collects each track's title in the given order, for checks where the model's order matters.
std::vector<std::string> titles(const std::vector<Track>& tracks) {
    std::vector<std::string> result;
    for (const auto& track : tracks)
        result.push_back(track.title);
    return result;
}

// Takes the tracks by value and sorts their titles with std::sort, so the result is in byte order.
// Checks use it where the model's row order is not what is being tested.
std::vector<std::string> sortedTitles(std::vector<Track> tracks) {
    auto result = titles(tracks);
    std::sort(result.begin(), result.end());
    return result;
}

// Finds the role id whose name in roleNames() matches, then reads that role for the row. If no
// role has that name, QHash::key returns 0, so an unknown name reads role 0 instead of failing.
QVariant role(const ListModelBase* list, int row, const QByteArray& name) {
    const auto names = list->roleNames();
    return list->data(list->index(row), names.key(name));
}

} // namespace

// Three files on disk, one of them in a subfolder and one with no tags at all. The model is built
// from the written snapshot and left to finish its first pass.
TEST(MusicModelStart, ReadsTheFoldersIntoTheDatabaseAndShowsTheTracks) {
    MusicFolders folders;
    folders.addFile("b.mp3", {{"title", "Beta"}, {"artist", "Band"}, {"album", "Record"}, {"genre", "Jazz"}});
    folders.addFile("sub/a.flac", {{"title", "Alpha"}, {"artist", "Ärzte"}, {"date", "1999"}});
    folders.addFile("untagged.ogg", {});
    folders.writeSnapshot();

    MusicModel model(folders.options());
    // The tester stays alive for the whole test, so the track list's signals are checked while the
    // first rescan fills it.
    QAbstractItemModelTester tester(model.trackList());
    EXPECT_TRUE(model.scanning()) << "the first rescan starts with the model";
    ASSERT_TRUE(MusicFolders::waitForRescan(model));

    // Downloads always comes first, then the folder listed in the snapshot.
    ASSERT_EQ(model.folders().size(), 2u);
    EXPECT_EQ(model.folders()[0], ZazidEvoz::MediaFolders::downloads());
    EXPECT_EQ(model.folders()[1], folders.library);
    // The model makes the Downloads folder itself; the test never creates it.
    EXPECT_TRUE(std::filesystem::is_directory(ZazidEvoz::MediaFolders::downloads()));

    // Sorted because only the set of titles is checked here. The untagged file still gets a title,
    // and it matches its file name without the extension.
    EXPECT_EQ(sortedTitles(model.tracks()), (std::vector<std::string>{"Alpha", "Beta", "untagged"}));
    ASSERT_TRUE(model.lastSync());
    EXPECT_EQ(model.lastSync()->result, (ZazidEvoz::MusicSyncer::Result{3, 0, 0, 3}));
    // The recorded date comes from the injected scheduler, not from the wall clock.
    EXPECT_EQ(model.lastSync()->date, folders.scheduler->date());
    // One finished pass raises the database revision from 0 to 1.
    EXPECT_EQ(model.databaseRevision(), 1);
    ASSERT_TRUE(model.database());
    EXPECT_EQ(model.database()->count(), 3);

    // The rows as views read them.
    auto* list = model.trackList();
    ASSERT_EQ(list->rowCount(), 3);
    // Row i of the list is checked against tracks()[i], so the list must expose tracks() in the
    // same order.
    for (int row = 0; row < 3; ++row) {
        const auto& track = model.tracks()[static_cast<std::size_t>(row)];
        EXPECT_EQ(role(list, row, "path").toString().toStdString(), track.path);
        EXPECT_EQ(role(list, row, "url").toString().toStdString(),
                  ZazidEvoz::platform::fileURLFromPath(track.path));
        // Only Alpha carries artist and date tags. The year comes from the "1999" date tag, and
        // lastPlayed holds no value because the track was never played.
        if (track.title == "Alpha") {
            EXPECT_EQ(role(list, row, "artist").toString(), QStringLiteral("Ärzte"));
            EXPECT_EQ(role(list, row, "year").toLongLong(), 1999);
            EXPECT_FALSE(role(list, row, "lastPlayed").isValid());
            EXPECT_GT(role(list, row, "fileSize").toLongLong(), 0);
        }
    }
}

// No snapshot is written, so no library folder is known and Downloads is the only folder.
TEST(MusicModelStart, WithoutAnySnapshotTheDownloadsFolderIsStillFirst) {
    MusicFolders folders;
    auto model = folders.start();
    ASSERT_EQ(model->folders().size(), 1u);
    EXPECT_EQ(model->folders()[0], ZazidEvoz::MediaFolders::downloads());
    EXPECT_TRUE(model->tracks().empty());
}

// The snapshot holds a stored track with a play count of 7, and the database starts empty.
TEST(MusicModelStart, MovesTheSnapshotTracksIntoAnEmptyDatabaseOnce) {
    MusicFolders folders;
    const auto file = folders.addFile("song.mp3", {{"title", "Song"}});
    auto moved = storedTrack(file.string(), "Song", 7);
    folders.writeSnapshot({moved});
    {
        MusicModel model(folders.options());
        // Right after start: the tracks came through the database, and music.json let go of them.
        ASSERT_EQ(model.tracks().size(), 1u);
        EXPECT_EQ(model.tracks()[0].playCount, 7);
        EXPECT_TRUE(folders.store().load().tracks.empty());
        EXPECT_EQ(folders.store().load().folders, std::vector<std::string>{folders.library.string()});
        // The rescan is allowed to end before the model leaves this scope.
        MusicFolders::waitForRescan(model);
    }
    // A database that holds tracks ignores tracks that reappear in music.json.
    folders.writeSnapshot({storedTrack(file.string(), "Other", 99)});
    MusicModel again(folders.options());
    ASSERT_EQ(again.tracks().size(), 1u);
    EXPECT_EQ(again.tracks()[0].playCount, 7);
    // music.json still holds its one track, which shows the database refused a second move.
    EXPECT_EQ(folders.store().load().tracks.size(), 1u) << "nothing moved, nothing rewritten";
    MusicFolders::waitForRescan(again);
}

TEST(MusicModelStart, KeepsTheSnapshotTracksWhenTheDatabaseRefusesThem) {
    MusicFolders folders;
    const auto file = folders.addFile("kept.mp3", {{"title", "Kept"}});
    {
        // A database that takes no rows: the move writes nothing and says nothing.
        MusicDatabase database(folders.support / "music.sqlite");
    }
    {
        // Every insert into tracks now aborts, while reads and the schema stay as before.
        ZazidEvoz::testkit::RawConnection raw(folders.support / "music.sqlite");
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON tracks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // The second track has no file on disk. It still has to survive the refused move and, below,
    // the later move.
    folders.writeSnapshot(
        {storedTrack(file.string(), "Kept", 3), storedTrack("/gone/elsewhere.mp3", "Elsewhere")});

    // The move happens inside the constructor, so stderr is captured only around construction.
    testing::internal::CaptureStderr();
    auto model = std::make_unique<MusicModel>(folders.options());
    const auto errors = testing::internal::GetCapturedStderr();
    MusicFolders::waitForRescan(*model);

    EXPECT_EQ(folders.store().load().tracks.size(), 2u) << "music.json still holds the tracks";
    EXPECT_NE(errors.find("music.json keeps them"), std::string::npos) << errors;
    // Said once, not once per track.
    EXPECT_EQ(errors.find("music.json keeps them"), errors.rfind("music.json keeps them"));
    // The model is destroyed before the trigger is dropped and a new model starts on the same
    // files.
    model.reset();

    // The next start tries again; once the database takes rows, the move completes.
    {
        ZazidEvoz::testkit::RawConnection raw(folders.support / "music.sqlite");
        raw.exec("DROP TRIGGER refuse");
    }
    MusicModel again(folders.options());
    // Both tracks are checked before any rescan. The entry without a file is moved too, not
    // filtered out.
    EXPECT_EQ(again.tracks().size(), 2u);
    EXPECT_TRUE(folders.store().load().tracks.empty());
    MusicFolders::waitForRescan(again);
}

TEST(MusicModelStart, SkipsFoldersThatAreNoAbsolutePathsButKeepsThemStored) {
    MusicFolders folders;
    folders.addFile("listed.mp3", {{"title", "Listed"}});
    // A folder of that name where the program happens to run.
    const auto workingFolder = ZazidEvoz::testkit::makeTemporaryFolder("working");
    std::filesystem::create_directories(workingFolder / "sub");
    std::filesystem::copy_file(toneWithTags("mp3", {{"title", "Relative"}}), workingFolder / "sub" / "r.mp3");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workingFolder);
    auto snapshot = folders.store().load();
    // The stored list has a relative entry, an absolute entry and an empty entry, in that order.
    snapshot.folders = {"sub", folders.library.string(), ""};
    folders.store().save(snapshot);

    testing::internal::CaptureStderr();
    auto model = std::make_unique<MusicModel>(folders.options());
    const auto errors = testing::internal::GetCapturedStderr();
    MusicFolders::waitForRescan(*model);
    // The working directory is restored only after the rescan, which could otherwise resolve "sub"
    // against it.
    std::filesystem::current_path(previous);

    EXPECT_EQ(model->folders(),
              (std::vector<std::filesystem::path>{ZazidEvoz::MediaFolders::downloads(), folders.library}));
    EXPECT_EQ(titles(model->tracks()), std::vector<std::string>{"Listed"});
    // Exactly one stderr line, and it names "sub" in quotes. The empty entry adds no line of its
    // own.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("\"sub\""), std::string::npos) << errors;
    // Saving keeps what the user wrote, though it is not scanned.
    const auto other = ZazidEvoz::testkit::makeTemporaryFolder("other");
    // Saving writes the absolute folders first (library, then the new one) and puts the unscanned
    // entries after them in their stored order.
    model->addFolder(other);
    EXPECT_EQ(folders.store().load().folders,
              (std::vector<std::string>{folders.library.string(), other.string(), "sub", ""}));
    MusicFolders::waitForRescan(*model);
}

// start(false) builds a model without a database. Tracks then come from music.json with its stale
// title and count of 4.
TEST(MusicModelStart, WithoutADatabaseTracksLiveInTheSnapshot) {
    MusicFolders folders;
    const auto file = folders.addFile("one.mp3", {{"title", "One"}});
    folders.writeSnapshot({storedTrack(file.string(), "Stale title", 4)});
    auto model = folders.start(false);
    EXPECT_FALSE(model->database());
    ASSERT_EQ(model->tracks().size(), 1u);
    EXPECT_EQ(model->tracks()[0].playCount, 4);
    // Without a database no sync result is recorded and the revision stays at 0.
    EXPECT_FALSE(model->lastSync());
    EXPECT_EQ(model->databaseRevision(), 0);

    // A new file arrives; the rescan reads it and writes the tracks into music.json.
    folders.addFile("two.mp3", {{"title", "Two"}});
    bool done = false;
    // Rescan takes a completion callback; pumpUntil runs the event loop until that callback has
    // run.
    model->rescan([&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(model->tracks().size(), 2u);
    // Without a database, the rescan writes its result back into music.json.
    EXPECT_EQ(folders.store().load().tracks.size(), 2u);
    EXPECT_EQ(model->databaseRevision(), 0);
}

TEST(MusicModelRescan, NeverOverlapsAndAnswersAWaitingCallerAtOnce) {
    MusicFolders folders;
    for (int i = 0; i < 4; ++i)
        folders.addFile(fmt::format("t{}.mp3", i), {{"title", fmt::format("T{}", i)}});
    folders.writeSnapshot();
    MusicModel model(folders.options());
    // The spy is attached after construction, so the start of the first scan is not counted. The
    // single expected signal is the one at its end.
    QSignalSpy scanning(&model, &MusicModel::scanningChanged);
    ASSERT_TRUE(model.scanning());
    bool second = false;
    // A rescan requested while one is running calls its callback at once and starts no second
    // pass.
    model.rescan([&] { second = true; });
    EXPECT_TRUE(second) << "a request during a scan returns at once";
    EXPECT_TRUE(model.scanning());
    ASSERT_TRUE(MusicFolders::waitForRescan(model));
    // A revision of 1 after waiting shows the request made during the scan did not queue another
    // pass.
    EXPECT_EQ(model.databaseRevision(), 1) << "one pass ran, not two";
    EXPECT_EQ(scanning.count(), 1);
}

// A model may go before the thread of its first rescan has begun: at the end of a test, whose
// folders then go too, or when the program quits. That thread, when it runs at last, makes no
// folder: not the Downloads folder of the model, nor one in the music folder set by then.
TEST(MusicModelRescan, AModelGoneBeforeItsRescanBeganLeavesNoFolderBehind) {
    // Holds every task at its start point, so the first rescan's thread waits before doing
    // anything.
    ZazidEvoz::testkit::HeldPassage held(ZazidEvoz::platform::TestPoint::TaskStart);
    std::filesystem::path downloads;
    {
        MusicFolders folders;
        auto model = std::make_unique<MusicModel>(folders.options());
        ASSERT_TRUE(pumpUntil([&] { return held.isHeld(); })) << "the first rescan's thread";
        // The model is destroyed while its rescan thread is still held at the start point.
        model.reset();
        // The model made it at start; the rescan would make it again.
        downloads = ZazidEvoz::MediaFolders::downloads();
        // The model made this folder when it started. Removing it means any later reappearance can
        // only come from the held thread.
        ASSERT_TRUE(std::filesystem::remove(downloads));
    }
    // The sandbox's music folder again.
    const auto laterDownloads = ZazidEvoz::MediaFolders::downloads();
    ASSERT_NE(laterDownloads, downloads);
    // Removing with an error_code means a folder that does not exist is not an error here.
    std::error_code absent;
    std::filesystem::remove(laterDownloads, absent);

    // The thread is released first, and stopAll runs before the checks. Any folder the thread
    // would make would exist by then.
    held.release();
    TaskRunner::stopAll();
    EXPECT_FALSE(std::filesystem::exists(downloads));
    EXPECT_FALSE(std::filesystem::exists(laterDownloads));
}

// The scheduler is a test clock that the test moves forward itself. One period is 600 of its
// units.
TEST(MusicModelRescan, RunsEveryPeriodOnTheInjectedClock) {
    MusicFolders folders;
    folders.addFile("x.mp3", {{"title", "X"}});
    folders.writeSnapshot();
    auto model = folders.start();
    QSignalSpy tracksChanged(model.get(), &MusicModel::tracksChanged);
    ASSERT_EQ(model->databaseRevision(), 1);

    // 599 units do not start a pass; the 600th unit does.
    folders.scheduler->advance(599);
    EXPECT_FALSE(model->scanning());
    folders.scheduler->advance(1);
    EXPECT_TRUE(model->scanning());
    ASSERT_TRUE(MusicFolders::waitForRescan(*model));
    // Nothing changed on disk: the list stays as it was, the pass is still recorded.
    EXPECT_EQ(model->databaseRevision(), 2);
    EXPECT_EQ(model->lastSync()->result, (ZazidEvoz::MusicSyncer::Result{0, 0, 0, 1}));
    EXPECT_EQ(model->lastSync()->date, folders.scheduler->date());
    EXPECT_EQ(tracksChanged.count(), 0);

    // A second full period starts the next pass, taking the revision from 2 to 3.
    folders.scheduler->advance(600);
    ASSERT_TRUE(MusicFolders::waitForRescan(*model));
    EXPECT_EQ(model->databaseRevision(), 3);
}

TEST(MusicModelRescan, FolderChangesRescanThroughTheWatcher) {
    MusicFolders folders;
    folders.addFile("first.mp3", {{"title", "First"}});
    folders.writeSnapshot();
    auto options = folders.options();
    // A short debounce lets file changes reach the model quickly in the test.
    options.watchDebounce = 0.2;
    auto model = MusicFolders::started(options);
    ASSERT_EQ(model->tracks().size(), 1u);
    QAbstractItemModelTester tester(model->trackList());
    QSignalSpy resets(model->trackList(), &QAbstractItemModel::modelReset);

    // No call to rescan here: the new file alone has to start a pass.
    folders.addFile("second.mp3", {{"title", "Second"}});
    ASSERT_TRUE(pumpUntil([&] { return model->tracks().size() == 2 && !model->scanning(); }));
    EXPECT_EQ(sortedTitles(model->tracks()), (std::vector<std::string>{"First", "Second"}));
    // The tester above would also catch a bad insert; the zero count shows the list inserts a row
    // rather than resetting.
    EXPECT_EQ(resets.count(), 0) << "a new track is an inserted row";

    std::filesystem::remove(folders.library / "first.mp3");
    ASSERT_TRUE(pumpUntil([&] { return model->tracks().size() == 1 && !model->scanning(); }));
    EXPECT_EQ(titles(model->tracks()), std::vector<std::string>{"Second"});

    // The Downloads folder exists from the start, so it is watched too.
    std::filesystem::copy_file(toneWithTags("mp3", {{"title", "Fetched"}}),
                               ZazidEvoz::MediaFolders::downloads() / "fetched.mp3");
    ASSERT_TRUE(pumpUntil([&] { return model->tracks().size() == 2 && !model->scanning(); }));

    // Folders deleted and made again are watched again.
    for (const auto& folder : {folders.library, ZazidEvoz::MediaFolders::downloads()}) {
        SCOPED_TRACE(folder.string());
        const auto revision = model->databaseRevision();
        std::filesystem::remove_all(folder);
        // Waiting for a higher revision ensures the pass for the deletion has finished before the
        // folder returns.
        ASSERT_TRUE(pumpUntil([&] { return model->databaseRevision() > revision && !model->scanning(); }));
        std::filesystem::create_directories(folder);
        const auto copy = folder / "again.mp3";
        std::filesystem::copy_file(toneWithTags("mp3", {{"title", "Again"}}), copy);
        ASSERT_TRUE(pumpUntil([&] {
            const auto& tracks = model->tracks();
            return std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.path == copy; });
        }));
    }
}

TEST(MusicModelSearch, BlankGivesEveryTrackByTitleOtherwiseRankedHits) {
    MusicFolders folders;
    // Tracks under a listed folder that holds no files and has not changed since they were
    // stored stay (an unmounted drive), so the rescan leaves this library alone.
    std::vector<Track> stored;
    // The titles differ in case and accents, to test how search orders and matches them.
    const auto names = std::vector<std::string>{"beta", "Alpha", "Émile", "alpha", "Zulu", "Delta Blues"};
    for (std::size_t i = 0; i < names.size(); ++i)
        stored.push_back(storedTrack((folders.library / fmt::format("{}.mp3", i)).string(), names[i]));
    // 600 extra titles containing "blues" plus "Delta Blues" give 601 hits, which is above the 500
    // cap checked below.
    for (int i = 0; i < 600; ++i)
        stored.push_back(
            storedTrack((folders.library / fmt::format("many/{}.mp3", i)).string(), "Blues number"));
    // Starting with these stored tracks makes the model show 606 tracks, even though none of their
    // files exist.
    folders.writeSnapshot(stored);
    auto model = folders.start();
    ASSERT_EQ(model->tracks().size(), stored.size());

    // Blank and whitespace-only queries are treated the same way.
    for (const char* blank : {"", "   ", "\t "}) {
        auto all = model->search(blank);
        ASSERT_EQ(all.size(), stored.size()) << blank;
        // Case does not order; equal titles ("Alpha", "alpha") keep their order in the list.
        auto inList = titles(model->tracks());
        // "Alpha" and "alpha" compare equal when case is ignored. Their order in the list
        // therefore decides their order in the search result.
        const bool upperFirst = std::find(inList.begin(), inList.end(), "Alpha") <
                                std::find(inList.begin(), inList.end(), "alpha");
        const auto found = titles(all);
        EXPECT_EQ(found[0], upperFirst ? "Alpha" : "alpha");
        EXPECT_EQ(found[1], upperFirst ? "alpha" : "Alpha");
        // The ordering is checked with the same localized case-insensitive comparison the test
        // expects the search to use.
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const Track& a, const Track& b) {
            return ZazidEvoz::text::compareLocalizedCaseInsensitive(a.title, b.title) < 0;
        }));
    }
    EXPECT_EQ(model->search("blues").size(), 500u) << "at most 500 hits";
    // Surrounding spaces are trimmed, and "delta bl" matches only "Delta Blues". It does not match
    // "Blues number", which lacks "delta".
    EXPECT_EQ(titles(model->search("  delta bl ")), std::vector<std::string>{"Delta Blues"});
    // An unaccented query finds the accented title.
    EXPECT_EQ(titles(model->search("emile")), std::vector<std::string>{"Émile"});
    EXPECT_TRUE(model->search("nothing-like-it").empty());
}

TEST(MusicModelSearch, WithoutADatabaseFiltersInMemoryByTitle) {
    MusicFolders folders;
    std::vector<Track> stored{storedTrack("/x/1.mp3", "zebra crossing"),
                              storedTrack("/x/2.mp3", "Crossroads"), storedTrack("/x/3.mp3", "Other")};
    stored[2].artist = "The Cross Band";
    folders.writeSnapshot(stored);
    // A model without a database, built directly so it can be searched before its first pass ends.
    MusicModel model(folders.options(false));
    // Read at once, before the rescan drops tracks whose files do not exist.
    EXPECT_EQ(titles(model.search(" CROSS ")),
              (std::vector<std::string>{"Crossroads", "Other", "zebra crossing"}));
    MusicFolders::waitForRescan(model);
}

TEST(MusicModelLyricsFiller, MirrorsTheStatusAndBumpsTheRevisionPerDoneTrack) {
    MusicFolders folders;
    folders.addFile("song.mp3", {{"title", "Song"}, {"artist", "Singer"}});
    folders.writeSnapshot();
    ZazidEvoz::testkit::LyricsSite site;
    // The local site answers every GET with the same record for Song by Singer.
    site.onGet([](const httplib::Request&, httplib::Response& response) {
        ZazidEvoz::testkit::answerJSON(response,
                                       ZazidEvoz::testkit::record("Song", "Singer", "[00:01.00]la", "la"));
    });
    auto options = folders.options();
    options.lyricsFiller = true;
    options.lyricsBaseURL = site.baseURL();
    MusicModel model(options);
    std::vector<std::pair<ZazidEvoz::LyricsBackgroundService::Status, qint64>> seen;
    // Each status change records the status together with the revision at that moment.
    QObject::connect(&model, &MusicModel::lyricsStatusChanged,
                     [&] { seen.emplace_back(model.lyricsStatus(), model.databaseRevision()); });
    ASSERT_TRUE(pumpUntil([&] { return model.lyricsStatus().done == 1 && !model.lyricsStatus().running; }));
    EXPECT_EQ(model.lyricsStatus().found, 1);
    // One bump for the rescan, one for the single done track, none for the other reports.
    EXPECT_EQ(model.databaseRevision(), 2);
    ASSERT_FALSE(seen.empty());
    // The first report already says the filler is running, and it comes at revision 1, after the
    // first rescan.
    EXPECT_TRUE(seen.front().first.running);
    EXPECT_EQ(seen.front().second, 1);
    // The lyrics found are stored in the database under the artist and title.
    EXPECT_EQ(model.database()->storedLyrics("Singer", "Song").kind,
              MusicDatabase::LyricsLookup::Kind::found);
}
