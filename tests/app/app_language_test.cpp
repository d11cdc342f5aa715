// The user's language: the program's texts are Japanese under a Japanese locale and English
// under any other, from the catalogue built with the program; the toolkit's own texts follow
// too; nothing stored depends on the language. Every text the program marks for translation
// has its English entry.
#include "AppTestSupport.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/FilePathText.h"
#include "app/Resource.h"
#include "app/pane/CMFCPropertyGridCtrl2.h"
#include "app/pane/CPropertiesWnd.h"
#include "platform/ProfileStore.h"

#include <wx/translation.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace apptest;
using AppText::Language;

namespace
{

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// A gettext file's entries: msgid to msgstr, both unquoted (plural forms are not used).
std::map<std::string, std::string> ReadEntries(const std::string& text)
{
    std::map<std::string, std::string> entries;
    std::string id;
    std::string str;
    std::string* into = nullptr;
    auto unquote = [](const std::string& quoted) {
        std::string out;
        for (size_t i = 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 2 < quoted.size()) {
                const char c = quoted[++i];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                out += quoted[i];
            }
        }
        return out;
    };
    auto flush = [&] {
        if (into != nullptr && !id.empty())
            entries[id] = str;
        id.clear();
        str.clear();
        into = nullptr;
    };
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            flush();
            id = unquote(line.substr(6));
            into = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            str = unquote(line.substr(7));
            into = &str;
        } else if (!line.empty() && line[0] == '"' && into != nullptr) {
            *into += unquote(line);
        } else if (line.empty()) {
            flush();
        }
    }
    flush();
    return entries;
}

// The program's string literals as gettext's extraction finds them: those marked for
// translation, or all of them. The desktop entry's files are left out: they carry their own
// Japanese names for the desktop to choose from.
std::set<std::string> SourceTexts(const TempDir& dir, bool all)
{
    const std::string source = std::string(TRIGLANCE_SOURCE_DIR) + "/src";
    std::string files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
        const std::string ext = entry.path().extension().string();
        if ((ext == ".cpp" || ext == ".h") && entry.path().parent_path().filename() != "desktop")
            files += " '" + entry.path().string() + "'";
    }
    const std::string pot = dir.File(all ? "all.pot" : "marked.pot");
    const std::string keywords = all ? "--extract-all" : "-k -kTr -kTrOption -kUiText";
    const std::string command = "xgettext --from-code=UTF-8 --language=C++ " + keywords +
                                " --no-location -o '" + pot + "'" + files + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::set<std::string> texts;
    for (const auto& [id, str] : ReadEntries(ReadWhole(pot)))
        texts.insert(id);
    return texts;
}

// Whether text holds a character of the Japanese scripts or full-width forms (UTF-8 lead
// bytes E3 to EF cover U+3000 to U+FFFF).
bool HasJapanese(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0xE3 && c <= 0xEF)
            return true;
    return false;
}

// While it lives, the language may be changed; then the texts are as written again, and the
// toolkit's translations and the C library's locale are as they were.
class LanguageScope
{
  public:
    LanguageScope() : m_locale(std::setlocale(LC_ALL, nullptr)) {}
    ~LanguageScope()
    {
        AppText::Use(Language::japanese);
        wxTranslations::Set(nullptr);
        std::setlocale(LC_ALL, m_locale.c_str());
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

  private:
    std::string m_locale;
};

} // namespace

TEST(AppLanguage, TheLocaleChoosesJapaneseOrEnglishAndLanguageComesFirst)
{
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", Language::japanese},
        {nullptr, nullptr, nullptr, "C.UTF-8", Language::english},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::english},
        {nullptr, nullptr, nullptr, nullptr, Language::english},
        // LC_ALL before LC_MESSAGES before LANG.
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::english},
        {nullptr, "", "ja_JP.UTF-8", "en_GB.UTF-8", Language::japanese},
        {nullptr, nullptr, nullptr, "ja_JP.eucJP", Language::japanese},
        // LANGUAGE: its first Japanese or English entry, languages without texts passed over.
        {"en", nullptr, nullptr, "ja_JP.UTF-8", Language::english},
        {"fr:ja:en", nullptr, nullptr, "de_DE.UTF-8", Language::japanese},
        {"de:en_GB:ja", nullptr, nullptr, "ja_JP.UTF-8", Language::english},
        {"fr", nullptr, nullptr, "ja_JP.UTF-8", Language::japanese},
        {"ja", nullptr, nullptr, "C.UTF-8", Language::japanese},
        // The plain C locale keeps to its own words, as gettext does.
        {"ja", "C", nullptr, nullptr, Language::english},
        {"ja", nullptr, nullptr, "POSIX", Language::english},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppText::LanguageFor(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(AppLanguage, EveryMarkedTextHasItsEnglishEntry)
{
    TempDir dir("triglance-po");
    const std::set<std::string> marked = SourceTexts(dir, false);
    // The menus alone mark dozens; none found means the extraction did not run.
    ASSERT_FALSE(marked.empty()) << "xgettext found nothing";
    const auto english = ReadEntries(ReadWhole(std::string(TRIGLANCE_SOURCE_DIR) + "/po/en.po"));
    for (const std::string& text : marked) {
        const auto entry = english.find(text);
        ASSERT_NE(entry, english.end()) << "no English entry for: " << text;
        EXPECT_FALSE(entry->second.empty()) << "empty English entry for: " << text;
        EXPECT_FALSE(HasJapanese(entry->second)) << entry->second;
    }
    // The built catalogue is the one the program reads, and gives the same.
    ASSERT_FALSE(AppText::CatalogueFile().empty());
    LanguageScope scope;
    ASSERT_TRUE(AppText::Use(Language::english));
    for (const std::string& text : marked)
        EXPECT_EQ(Tr(text).utf8_string(), english.at(text)) << text;
}

TEST(AppLanguage, EveryJapaneseTextOfTheProgramIsMarked)
{
    TempDir dir("triglance-po");
    const std::set<std::string> marked = SourceTexts(dir, false);
    const std::set<std::string> all = SourceTexts(dir, true);
    ASSERT_GT(all.size(), marked.size());
    // Japanese that is no text of the interface: a sample that measures Japanese glyphs, and
    // the characters a line may not start with.
    const std::set<std::string> notShown = {"縦軸グラデーション",
                                            "、。，．）」』！？・：；,.)!?:;"};
    for (const std::string& text : all) {
        if (HasJapanese(text) && notShown.count(text) == 0) {
            EXPECT_EQ(marked.count(text), 1u) << "not marked for translation: " << text;
        }
    }
}

TEST(AppLanguage, AListOptionTranslatesItsWordOrItsUnit)
{
    {
        LanguageScope scope;
        ASSERT_TRUE(AppText::Use(Language::english));
        EXPECT_EQ(TrOption(" X軸 "), " X axis ");
        EXPECT_EQ(TrOption(" 70％"), " 70%");
        EXPECT_EQ(TrOption("ガラス"), "Glass");
        EXPECT_EQ(TrOption(" 30\u00B0"), U(" 30\u00B0"));
        EXPECT_EQ(TrOption(" 1.5"), " 1.5");
    }
    EXPECT_EQ(TrOption(" 70％"), U(" 70％"));
}

TEST(AppLanguage, PathsHandedToTheToolkitComeBackAsTheSameBytes)
{
    for (const char* bytes : {"/tmp/models/part.stl", "/tmp/\xE6\xA8\xA1\xE5\x9E\x8B/a.stl",
                              "/tmp/odd\xff/name\xfe.stl"}) {
        const wxString path = FilePathText::FromBytes(bytes);
        EXPECT_EQ(FilePathText::ToBytes(FilePathText::FromToolkit(FilePathText::ToToolkit(path))),
                  bytes);
    }
}

// The viewer started under a locale, its language chosen from the environment as the program
// chooses it at start.
class UserLanguage : public ViewerTest
{
  protected:
    void StartUnder(const char* lang)
    {
        environment.clear();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.push_back(std::make_unique<ScopedEnv>(name, nullptr));
        environment.push_back(std::make_unique<ScopedEnv>("LANG", lang));
        // The locale made for the tests (the system need not have it).
        environment.push_back(std::make_unique<ScopedEnv>("LOCPATH", TRIGLANCE_TEST_LOCALES));
        language = std::make_unique<LanguageScope>();
        AppText::Use(AppText::UserLanguage());
        ASSERT_TRUE(Start({dir.File("missing.stl")}));
    }
    void TearDown() override
    {
        ViewerTest::TearDown();
        // The other tests see the texts as written, in the environment they had.
        environment.clear();
        language.reset();
    }
    wxString Label(int command) { return frame->GetMenuBar()->FindItem(command)->GetItemLabel(); }

    std::vector<std::unique_ptr<ScopedEnv>> environment;
    std::unique_ptr<LanguageScope> language;
};

TEST_F(UserLanguage, UnderCUtf8TheMenusMessagesAndPaneAreEnglish)
{
    StartUnder("C.UTF-8");
    EXPECT_EQ(AppText::InUse(), Language::english);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(2), "&View");
    EXPECT_EQ(Label(ID_FILE_OPEN), "&Open...\tCtrl+O");
    EXPECT_EQ(Label(ID_VIEW_PREVIEW), "&Preview (Redraw)\tF5");
    EXPECT_EQ(Label(ID_APP_EXIT), "E&xit\tCtrl+Q");
    EXPECT_EQ(bar->FindItem(ID_FILE_OPEN)->GetHelp(), "Open an existing file");
    // The file named on the command line is missing: the message says so in English.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].Find("This file cannot be opened."), wxNOT_FOUND)
        << prompts.messages[0].utf8_string();
    EXPECT_EQ(frame->GetTitle(), "Untitled - Triglance");
    // The toolkit's own texts are its English ones.
    EXPECT_EQ(wxGetTranslation("Close"), "Close");

    // The pane in English; a material picked by its English name stores its number.
    auto* pane = dynamic_cast<CPropertiesWnd*>(frame->GetParameterPane());
    ASSERT_NE(pane, nullptr);
    CMFCPropertyGridCtrl2* grid = pane->GetPropertyGrid();
    wxPGProperty* material = grid->FindPropertyByParameter(ParameterId::material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetLabel(), "Surface Finish");
    EXPECT_EQ(material->GetValueAsString(), "Matte");
    EXPECT_EQ(material->GetParent()->GetLabel(), "Model Material");
    ASSERT_TRUE(grid->GetGrid()->ChangePropertyValue(material, wxVariant("Glass")));
    EXPECT_EQ(StoreValue("COLOR", "MATERIAL"), "4");
    EXPECT_EQ(CMFCPropertyGridCtrl2::FormatProperty(*material), "ガラス");
    wxPGProperty* axis = grid->FindPropertyByParameter(ParameterId::axis);
    ASSERT_TRUE(grid->GetGrid()->ChangePropertyValue(axis, wxVariant(" X axis ")));
    EXPECT_EQ(StoreValue("ETC", "AXIS"), "0");
}

TEST_F(UserLanguage, UnderJaJpUtf8TheMenusAndMessagesAreJapanese)
{
    StartUnder("ja_JP.UTF-8");
    EXPECT_EQ(AppText::InUse(), Language::japanese);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), U("ファイル(&F)"));
    EXPECT_EQ(Label(ID_FILE_OPEN), U("開く(&O)...\tCtrl+O"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].Find(U("このファイルを開けません。")), wxNOT_FOUND);
    EXPECT_EQ(frame->GetTitle(), U("無題 - Triglance"));
    // The toolkit's own texts come from its Japanese catalogue.
    EXPECT_EQ(wxGetTranslation("Close"), U("閉じる"));
}
