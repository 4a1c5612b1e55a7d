#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/store/CForwardingStore.h"
#include "platform/store/CSettingsStore.h"
#include "tests/support/ExceptionText.h"
#include "tests/support/StoreDump.h"
#include "tests/support/TempDir.h"

namespace {

CSettingsRow Keyword(const std::string& strSubject) {
    CSettingsRow row(ESettingsKind::KEYWORD);
    row.SetText(AssetColumn::SUBJECT, strSubject);
    return row;
}

void SetVariable(const char* pName, const char* pValue) {
    if (pValue != nullptr) {
        ::setenv(pName, pValue, 1);
    } else {
        ::unsetenv(pName);
    }
}

class ProcessStore : public testing::Test {
  protected:
    void TearDown() override {
        CSettingsStore::SetWrapper({});
        CSettingsStore::Close();
    }
    static std::string Url() { return CSettingsStore::Current().GetInfo().strUrl; }

    CTempDir m_folder;
};

TEST_F(ProcessStore, DefaultComesFromTheEnvironment) {
    const struct {
        const char* pStore;
        const char* pData;
        const char* pHome;
        const char* pUrl;
    } CASES[] = {
        {"memory:", "/data", "/home/me", "memory:"},
        {"sqlite:rel.db", "/data", "/home/me", "sqlite:rel.db"},
        {nullptr, "/data", "/home/me", "sqlite:/data/dlpparser/settings.db"},
        {"", "/data", nullptr, "sqlite:/data/dlpparser/settings.db"},
        {nullptr, nullptr, "/home/me", "sqlite:/home/me/.local/share/dlpparser/settings.db"},
        {nullptr, "", "/home/me", "sqlite:/home/me/.local/share/dlpparser/settings.db"},
        {nullptr, "relative", "/home/me", "sqlite:/home/me/.local/share/dlpparser/settings.db"},
    };
    for (const auto& test : CASES) {
        SetVariable("DLP_STORE", test.pStore);
        SetVariable("XDG_DATA_HOME", test.pData);
        SetVariable("HOME", test.pHome);
        EXPECT_EQ(test.pUrl, CSettingsStore::GetDefaultUrl());
    }
}

TEST_F(ProcessStore, WithoutAnyHomeThereIsNoDefault) {
    for (const char* pHome : {static_cast<const char*>(nullptr), ""}) {
        SetVariable("DLP_STORE", nullptr);
        SetVariable("XDG_DATA_HOME", nullptr);
        SetVariable("HOME", pHome);
        EXPECT_EQ("settings store (default), opening it: set DLP_STORE to its URL, or HOME to your home directory",
                  ExceptionText([] { CSettingsStore::Current(); }));
    }
}

TEST_F(ProcessStore, DefaultIsOpenedAtFirstUseAndAfterClose) {
    SetVariable("DLP_STORE", nullptr);
    SetVariable("XDG_DATA_HOME", nullptr);
    SetVariable("HOME", m_folder.Path().c_str());
    const std::string strUrl = "sqlite:" + m_folder.Path(".local/share/dlpparser/settings.db");
    CSettingsStore::Current().Save(Keyword("S"));
    EXPECT_EQ(strUrl, Url());
    CSettingsStore::Close();
    CSettingsStore::Close();
    EXPECT_EQ("keyword_lists subject=\"S\"\n", DumpStore(CSettingsStore::Current()));
    CSettingsStore::Open("memory:");
    EXPECT_EQ("memory:", Url());
    CSettingsStore::Close();
    EXPECT_EQ(strUrl, Url());
}

TEST_F(ProcessStore, MemoryIsEmptyAtEachOpen) {
    CSettingsStore::Open("memory:");
    CSettingsStore::Current().Save(Keyword("S"));
    EXPECT_EQ("memory", CSettingsStore::Current().GetInfo().strEngine);
    EXPECT_EQ(3, CSettingsStore::Current().GetInfo().iSchemaVersion);
    CSettingsStore::Open("memory:");
    EXPECT_EQ("", DumpStore(CSettingsStore::Current()));
}

TEST_F(ProcessStore, FailedOpenClosesTheStoreThatWasOpen) {
    SetVariable("DLP_STORE", ("sqlite:" + m_folder.Path("default.db")).c_str());
    CSettingsStore::Open("memory:");
    EXPECT_NE("", ExceptionText([&] { CSettingsStore::Open("sqlite:" + m_folder.Path()); }));
    EXPECT_EQ("sqlite:" + m_folder.Path("default.db"), Url());
}

TEST_F(ProcessStore, UnknownUrlsAreRefused) {
    const std::string strKinds = ", opening it: no such kind of store; write sqlite:PATH or memory:";
    const std::string strPostgresql =
        "settings store postgresql://, opening it: PostgreSQL is not built into this version; use sqlite:PATH";
    const std::pair<const char*, std::string> CASES[] = {
        {"", "settings store \"\"" + strKinds},
        {"settings.db", "settings store \"settings.db\"" + strKinds},
        {"SQLITE:x", "settings store \"SQLITE:x\"" + strKinds},
        {"memory", "settings store \"memory\"" + strKinds},
        {"mysql://me:secret@host/db", "settings store \"mysql\"" + strKinds},
        {"memory:x", "settings store memory:x, opening it: nothing may follow \"memory:\""},
        {"sqlite:", "settings store sqlite:, opening it: it names no file; write sqlite:PATH"},
        {"postgresql://me:secret@host/db", strPostgresql},
        {"postgres://me:secret@host/db", strPostgresql},
    };
    for (const auto& [pUrl, strMessage] : CASES) {
        const std::string strUrl = pUrl;
        EXPECT_EQ(strMessage, ExceptionText([&] { CSettingsStore::Make(strUrl); }));
        EXPECT_EQ(strMessage, ExceptionText([&] { CSettingsStore::Open(strUrl); }));
    }
}

TEST_F(ProcessStore, UrlsAreKnownByTheirBeginning) {
    for (const char* pUrl : {"memory:", "memory:x", "sqlite:", "sqlite:a.db", "postgresql://h", "postgres://h"}) {
        EXPECT_TRUE(CSettingsStore::IsUrl(pUrl)) << pUrl;
    }
    for (const char* pText : {"", "store", "memory", "SQLITE:x", "a/sqlite:b", "postgresql:", "mysql://h"}) {
        EXPECT_FALSE(CSettingsStore::IsUrl(pText)) << pText;
    }
}

TEST_F(ProcessStore, TransactionIsOneOfTheProcesssStore) {
    CSettingsStore::Open("memory:");
    {
        CSettingsTransaction transaction;
        CSettingsStore::Current().Save(Keyword("lost"));
    }
    CSettingsTransaction transaction;
    CSettingsStore::Current().Save(Keyword("kept"));
    transaction.Commit();
    EXPECT_EQ("keyword_lists subject=\"kept\"\n", DumpStore(CSettingsStore::Current()));
    CSettingsTransaction reading(EUnitOfWork::READ);
    EXPECT_NE("", ExceptionText([] { CSettingsTransaction writing; }));
}

/** Marks the engine's name. */
class CMarkingStore : public CForwardingStore {
  public:
    CMarkingStore(std::unique_ptr<CSettingsStore> pInner, std::string strMark)
        : CForwardingStore(std::move(pInner)), m_strMark(std::move(strMark)) {}
    SStoreInfo GetInfo() override {
        SStoreInfo info = CForwardingStore::GetInfo();
        info.strEngine = m_strMark + "(" + info.strEngine + ")";
        return info;
    }

  private:
    std::string m_strMark;
};

CSettingsStore::Wrapper Marking(const std::string& strMark) {
    return [=](std::unique_ptr<CSettingsStore> pInner) {
        return std::make_unique<CMarkingStore>(std::move(pInner), strMark);
    };
}

TEST_F(ProcessStore, WrapperStandsInFrontOfWhatIsOpenedFromNowOn) {
    const auto fnEngine = [] { return CSettingsStore::Current().GetInfo().strEngine; };
    SetVariable("DLP_STORE", "memory:");
    CSettingsStore::Open("memory:");
    CSettingsStore::SetWrapper(Marking("w"));
    EXPECT_EQ("memory", fnEngine());
    CSettingsStore::Open("memory:");
    EXPECT_EQ("w(memory)", fnEngine());
    CSettingsStore::PutInFront(Marking("f"));
    EXPECT_EQ("f(w(memory))", fnEngine());
    CSettingsStore::Close();
    EXPECT_EQ("w(memory)", fnEngine());
    EXPECT_EQ("memory", CSettingsStore::Make("memory:")->GetInfo().strEngine);
    CSettingsStore::SetWrapper({});
    CSettingsStore::Close();
    CSettingsStore::PutInFront(Marking("f"));
    EXPECT_EQ("f(memory)", fnEngine());
}

}  // namespace
