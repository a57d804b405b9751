// Stands in for the system information tool in tests: appends one line to the file named by
// WRENPAD_TEST_MARKER, giving the name it was started under and how many arguments it got.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *marker = std::getenv("WRENPAD_TEST_MARKER");
    if (!marker || !*marker)
        return 2;
    std::FILE *f = std::fopen(marker, "a");
    if (!f)
        return 3;
    std::fprintf(f, "%s\t%d\n", argv[0], argc - 1);
    std::fclose(f);
    return 0;
}
