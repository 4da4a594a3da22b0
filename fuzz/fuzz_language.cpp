// Language files: a file applied to the built-in table. The template written from the table
// that results (what translators start from) must give the same table again.
#include "FuzzSupport.h"

#include "core/lang/LanguageTemplate.h"
#include "core/lang/MessageTable.h"

using namespace marvex;

namespace {

bool sameTexts(const MessageTable& a, const MessageTable& b)
{
    for (int i = 0; i < a.Message_Count(); ++i)
        if (a.msg(i) != b.msg(i))
            return false;
    return a.Message_Count() == b.Message_Count();
}

// A text with a lone UTF-16 surrogate (from a UTF-16 file) has no UTF-8 form, so the template
// cannot carry it unchanged.
bool everyTextHasUtf8(const MessageTable& table)
{
    for (int i = 0; i < table.Message_Count(); ++i)
        if (!table.msg(i).isValidUtf16())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = fuzz::runPath(QStringLiteral("Language.lng"));
    fuzz::writeInput(path, data, size);

    MessageTable table;
    table.Load_Default_Messages();
    if (!table.Load_Language_File(path))
        fuzz::fault("a language file in the run's folder cannot be read");
    if (!everyTextHasUtf8(table))
        return 0;
    MessageTable again;
    again.Load_Default_Messages();
    again.applyLanguageText(decodeLanguageFile(languageTemplate(table)));
    if (!sameTexts(table, again))
        fuzz::fault("the template of the table gives another table");
    return 0;
}
