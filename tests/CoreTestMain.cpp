#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
// A smaller quarantine of freed memory than the sanitizer's 256 MB, so the memory goals of the
// hostile-file tests measure the readers rather than the sanitizer's bookkeeping.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
