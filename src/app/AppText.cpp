#include "app/AppText.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace
{

constexpr char kDomain[] = "triglance";
constexpr char kCatalogueInLocale[] = "/en/LC_MESSAGES/triglance.mo";

// Reads the English catalogue, whatever language it is asked for.
class EnglishLoader : public wxTranslationsLoader
{
  public:
    explicit EnglishLoader(const std::string& file) : m_file(wxString::FromUTF8(file)) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
    {
        return wxMsgCatalog::CreateFromFile(m_file, domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.Add("en");
        return languages;
    }

  private:
    wxString m_file;
};

struct TextState {
    AppText::Language language = AppText::Language::japanese;
    // Holds the English catalogue while English is in use (apart from the toolkit's own).
    std::unique_ptr<wxTranslations> english;
};

// Japanese until told otherwise: the texts as written.
TextState& State()
{
    static TextState state;
    return state;
}

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

// "ja_JP.UTF-8" and "ja" give "ja".
std::string_view LanguagePart(std::string_view name)
{
    return name.substr(0, name.find_first_of("_.@"));
}

wxString FromUtf8(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

bool FileExists(const std::string& path)
{
    return !path.empty() && wxFileName::FileExists(wxString::FromUTF8(path));
}

} // namespace

namespace AppText
{

Language LanguageFor(const char* language, const char* lcAll, const char* lcMessages,
                     const char* lang)
{
    std::string_view locale;
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (IsSet(value)) {
            locale = value;
            break;
        }
    }
    // As gettext does: the plain C locale stays in the program's own words.
    if (IsSet(language) && !locale.empty() && locale != "C" && locale != "POSIX") {
        std::string_view list = language;
        while (!list.empty()) {
            const size_t colon = list.find(':');
            const std::string_view entry = LanguagePart(list.substr(0, colon));
            if (entry == "ja")
                return Language::japanese;
            if (entry == "en")
                return Language::english;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return LanguagePart(locale) == "ja" ? Language::japanese : Language::english;
}

Language UserLanguage()
{
    return LanguageFor(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                       std::getenv("LANG"));
}

std::string CatalogueFile()
{
    // Installed: share/locale beside the program's bin; built: the locale folder of the build.
    const wxString executable = wxStandardPaths::Get().GetExecutablePath();
    const std::string installed = executable.empty()
                                      ? std::string()
                                      : wxFileName(executable).GetPath().utf8_string() +
                                            "/../share/locale" + kCatalogueInLocale;
    for (const std::string& candidate :
         {installed, std::string(TRIGLANCE_BUILD_LOCALE_DIR) + kCatalogueInLocale}) {
        if (FileExists(candidate))
            return candidate;
    }
    return {};
}

bool Use(Language language)
{
    // The toolkit's own texts (its dialogs' titles and buttons, print preview) in the user's
    // language, from the toolkit's catalogue; GTK's own need the C library's locale, which
    // the toolkit leaves to the program. Numbers keep their "C" form everywhere.
    wxUILocale::UseDefault();
    std::setlocale(LC_NUMERIC, "C");
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();

    TextState& state = State();
    state.language = Language::japanese;
    state.english.reset();
    if (language == Language::japanese)
        return true;
    const std::string file = CatalogueFile();
    if (file.empty())
        return false;
    auto english = std::make_unique<wxTranslations>();
    english->SetLoader(new EnglishLoader(file));
    english->SetLanguage("en");
    if (!english->AddCatalog(kDomain, wxLANGUAGE_JAPANESE))
        return false;
    state.english = std::move(english);
    state.language = Language::english;
    return true;
}

Language InUse()
{
    return State().language;
}

wxString Tr(std::string_view text)
{
    const wxString japanese = FromUtf8(text);
    const TextState& state = State();
    if (!state.english || japanese.empty())
        return japanese;
    const wxString* english = state.english->GetTranslatedString(japanese, kDomain);
    return english != nullptr && !english->empty() ? *english : japanese;
}

wxString TrOption(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return FromUtf8(text);
    const size_t last = text.find_last_not_of(' ');
    const std::string_view core = text.substr(first, last - first + 1);
    wxString shown = Tr(core);
    if (shown == FromUtf8(core)) {
        // A number and its unit: the unit alone is the catalogue's.
        const size_t unit = core.find_first_not_of("0123456789+-.");
        if (unit != std::string_view::npos && unit > 0)
            shown = FromUtf8(core.substr(0, unit)) + Tr(core.substr(unit));
    }
    return FromUtf8(text.substr(0, first)) + shown + FromUtf8(text.substr(last + 1));
}

} // namespace AppText
