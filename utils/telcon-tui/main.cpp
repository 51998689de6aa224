// Program entry; the program's parts land beside this file.
#include <cstdio>

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    std::fputs("not built yet\n", stderr);
    return 1;
}
