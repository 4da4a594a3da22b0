// A test program run by tests/windows/wine-test.sh marks that it has started, before main and
// before any test: the wrapper names a file in MARVEX_STARTED_MARK and, when Wine ends without
// it, reports that Wine died before the program ran instead of a silent failure.
#include <cstdio>
#include <cstdlib>

namespace {

bool markStarted()
{
    const wchar_t* path = _wgetenv(L"MARVEX_STARTED_MARK");
    if (path == nullptr || *path == L'\0')
        return false;
    std::FILE* file = _wfopen(path, L"wb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

[[maybe_unused]] const bool started = markStarted();

} // namespace
