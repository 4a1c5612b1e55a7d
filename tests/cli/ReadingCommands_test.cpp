#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "platform/store/SettingsSchema.h"
#include "tests/cli/ToolRun.h"
#include "tests/cli/Unprivileged.h"
#include "tests/support/OlderStores.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

/** What only reads the store leaves it, and its place, as they are. */
using ReadingCommands = CToolTest;

const std::vector<std::string> COMMANDS[] = {
    {"list", "templates"},
    {"show", "template", "cards"},
    {"export", "--all"},
    {"assets", "export", "--all"},
    {"refs"},
    {"diff", "store", "memory:"},
    {"store", "dump"},
    {"store", "info"},
};

}  // namespace

TEST_F(ReadingCommands, AStoreThatIsNotThereIsAnErrorAndNotMade) {
    for (const std::vector<std::string>& vecCommand : COMMANDS) {
        const SToolRun run = RunOn(Url("mistyped.db"), vecCommand);
        EXPECT_EQ(run.iCode, 4) << vecCommand.front();
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, "dlpctl: settings store " + Url("mistyped.db") +
                                  ", opening it: cannot read the file: No such file or directory\n");
        EXPECT_FALSE(fs::exists(m_dir.Path("mistyped.db")));
    }
}

TEST_F(ReadingCommands, TheDefaultStoreCountsAsEmptyBeforeItIsMade) {
    ::unsetenv("DLP_STORE");
    ::setenv("XDG_DATA_HOME", m_dir.Path("data").c_str(), 1);
    for (const std::vector<std::string>& vecCommand : COMMANDS) {
        const int iExpected = vecCommand.front() == "show" ? 1 : 0;
        EXPECT_EQ(Run(vecCommand).iCode, iExpected) << vecCommand.front();
    }
    EXPECT_EQ(Json::parse(Get({"--json", "store", "info"}))["store"],
              "sqlite:" + m_dir.Path("data/dlpparser/settings.db"));
    EXPECT_FALSE(fs::exists(m_dir.Path("data")));
    Import(Documents::Small());
    EXPECT_TRUE(fs::exists(m_dir.Path("data/dlpparser/settings.db")));
    // The disk that it leads to may not be there.
    fs::remove(m_dir.Path("data/dlpparser/settings.db"));
    fs::create_symlink(m_dir.Path("disk/settings.db"), m_dir.Path("data/dlpparser/settings.db"));
    for (const std::vector<std::string>& vecCommand : COMMANDS) {
        EXPECT_EQ(Run(vecCommand).iCode, 4) << vecCommand.front();
    }
}

TEST_F(ReadingCommands, ChangesOfWhatIsStoredMakeNoStore) {
    const std::vector<std::string> aChanges[] = {
        {"keywords", "add", "words", "three"}, {"template", "set", "cards", "K:words"},
        {"template", "edit", "cards"},         {"expression", "set", "one", "--pattern", "x"},
        {"rename", "template", "cards", "c"},  {"delete", "keyword", "words"}};
    ::unsetenv("DLP_STORE");
    ::setenv("EDITOR", "true", 1);
    ::setenv("XDG_DATA_HOME", m_dir.Path("data").c_str(), 1);
    for (const std::vector<std::string>& vecChange : aChanges) {
        const SToolRun run = RunOn(Url("mistyped.db"), vecChange);
        EXPECT_EQ(run.iCode, 4) << vecChange.front();
        EXPECT_EQ(run.strErr, "dlpctl: settings store " + Url("mistyped.db") +
                                  ", opening it: cannot read the file: No such file or directory\n");
        EXPECT_EQ(Run(vecChange).iCode, 1) << vecChange.front();
    }
    EXPECT_EQ(RunOn(Url("mistyped.db"), {"expression", "new", "one", "--pattern", "x", "--dry-run"}).iCode, 0);
    EXPECT_FALSE(fs::exists(m_dir.Path("mistyped.db")));
    EXPECT_FALSE(fs::exists(m_dir.Path("data")));
    EXPECT_EQ(Run({"expression", "new", "one", "--pattern", "x"}).iCode, 0);
    EXPECT_TRUE(fs::exists(m_dir.Path("data/dlpparser/settings.db")));
}

TEST_F(ReadingCommands, AnEmptyFileIsAnEmptyStore) {
    m_dir.Write("unmade.db", "");
    EXPECT_EQ(RunOn(Url("unmade.db"), {"store", "dump"}).strOut, Dump());
    EXPECT_EQ(m_dir.Read("unmade.db"), "");
}

TEST_F(ReadingCommands, AStoreThatWasCutToNothingIsNotEmpty) {
    m_dir.Write("cut.db", "");
    m_dir.Write("cut.db-wal", "a journal");
    for (const std::vector<std::string>& vecCommand : COMMANDS) {
        const SToolRun run = RunOn(Url("cut.db"), vecCommand);
        EXPECT_EQ(run.iCode, 4) << vecCommand.front();
        EXPECT_NE(run.strErr.find("it was cut to no bytes"), std::string::npos) << run.strErr;
    }
    EXPECT_EQ(m_dir.Read("cut.db-wal"), "a journal");
}

TEST_F(ReadingCommands, AStoreThatMayOnlyBeReadIsRead) {
    Import(Documents::Small());
    std::vector<std::string> vecExpected;
    for (const std::vector<std::string>& vecCommand : COMMANDS) {
        vecExpected.push_back(Run(vecCommand).strOut);
    }
    constexpr fs::perms READ_ONLY = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(m_dir.Path("store.db"), READ_ONLY);
    fs::permissions(m_dir.Path(), READ_ONLY | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    {
        const CUnprivileged unprivileged;
        for (std::size_t i = 0; i < vecExpected.size(); ++i) {
            const SToolRun run = Run(COMMANDS[i]);
            EXPECT_EQ(run.strOut, vecExpected[i]) << run.strErr;
        }
    }
    fs::permissions(m_dir.Path(), fs::perms::owner_all);
}

TEST_F(ReadingCommands, WhatIsTriedBringsAnOlderStoreUpAndNeedsOneThatMayBeWritten) {
    constexpr std::size_t VERSION = 63;  // the byte of the file that holds the version of the schema
    const std::string strPolicy = m_dir.Write("policy.xml", Documents::Small());
    const std::vector<std::vector<std::string>> vecCommands = {
        {"check", strPolicy},
        {"import", "--dry-run", strPolicy},
        {"assets", "import", "--dry-run", strPolicy},
        {"rename", "--dry-run", "expression", "e", "f"},
        {"delete", "--dry-run", "expression", "e"},
        {"keywords", "remove", "--dry-run", "list", "word"},
    };
    const std::string strStore = m_dir.Path("store.db");
    for (const std::vector<std::string>& vecCommand : vecCommands) {
        RemoveStore();
        MakeFirstVersion(strStore);
        const std::string strDump = Dump();
        EXPECT_EQ(m_dir.Read("store.db")[VERSION], 1);
        Run(vecCommand);
        EXPECT_EQ(m_dir.Read("store.db")[VERSION], SETTINGS_SCHEMA_VERSION) << vecCommand.front();
        EXPECT_EQ(Dump(), strDump) << vecCommand.front();
    }
    fs::permissions(m_dir.Path(), fs::perms(0755));
    fs::permissions(strStore, fs::perms(0444));
    const CUnprivileged unprivileged;
    for (const std::vector<std::string>& vecCommand : vecCommands) {
        const SToolRun run = Run(vecCommand);
        EXPECT_EQ(run.iCode, 4) << vecCommand.front();
        EXPECT_NE(run.strErr.find("cannot read and write the file: Permission denied"), std::string::npos)
            << run.strErr;
    }
}

TEST_F(ReadingCommands, AStoreOfNoKnownKindIsAMistakeOfTheCommandLine) {
    const SToolRun run = RunOn("mysql://user:secret@host/db", {"list", "templates"});
    EXPECT_EQ(run.iCode, 3);
    EXPECT_EQ(run.strErr, "dlpctl: --store: there is no kind of store \"mysql\"; write sqlite:PATH or memory:\n");
    EXPECT_EQ(RunOn("store.db", {"import", "-"}, Documents::Small()).strErr,
              "dlpctl: --store: there is no kind of store \"store.db\"; write sqlite:PATH or memory:\n");
}

TEST_F(ReadingCommands, AnExportOfUnknownNamesLeavesTheFile) {
    Import(Documents::Small());
    const std::string strFile = m_dir.Write("kept.xml", "as it was");
    for (const std::vector<std::string>& vecCommand : {std::vector<std::string>{"export", "nope", "-o", strFile},
                                                       {"assets", "export", "--keyword", "nope", "-o", strFile}}) {
        const SToolRun run = Run(vecCommand);
        EXPECT_EQ(run.iCode, 1);
        EXPECT_NE(run.strErr.find("\nNothing that was asked for is there; nothing was written.\n"), std::string::npos)
            << run.strErr;
        std::vector<std::string> vecJson = vecCommand;
        vecJson.emplace_back("--json");
        const Json answer = Json::parse(Run(vecJson).strOut);
        EXPECT_EQ(answer["output"], nullptr);
        EXPECT_EQ(answer["verdict"], "findings");
        EXPECT_EQ(answer["left_out"].size(), 1U);
    }
    EXPECT_EQ(Run({"export", "nope"}).strOut, "");
    EXPECT_EQ(m_dir.Read("kept.xml"), "as it was");
}

TEST_F(ReadingCommands, WhatIsNamedTwiceIsCountedTwiceAsItIsExported) {
    Import(Documents::Small());
    const std::string strFile = m_dir.Path("out.xml");
    const Json templates = Json::parse(Get({"--json", "export", "cards", "cards", "-o", strFile}));
    EXPECT_EQ(templates["exported"]["templates"], 2);
    EXPECT_EQ(templates["not_carried"]["templates"], 0);
    const Json assets =
        Json::parse(Get({"--json", "assets", "export", "--expression", "one", "--expression", "one", "-o", strFile}));
    EXPECT_EQ(assets["exported"]["expressions"], 2);
    EXPECT_EQ(assets["not_carried"]["expressions"], 1);
}

TEST_F(ReadingCommands, AnInterruptionEndsTheWaitForALock) {
    const std::string strFile = m_dir.Write("small.xml", Documents::Small());
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.Path("store.db").c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    // A shell lets background jobs ignore SIGINT; env sets it back.
    const SToolRun run = CProgram::Shell("env --default-signal=INT \"$DLPCTL\" import '" + strFile +
                                         "' & sleep 1; kill -INT $!; wait $!");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    sqlite3_close(pOther);
    EXPECT_EQ(run.iCode, 130);
    EXPECT_LT(elapsed, std::chrono::seconds(15));
    EXPECT_NE(run.strErr.find("interrupted"), std::string::npos) << run.strErr;
}
