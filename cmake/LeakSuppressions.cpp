// Linked into every executable of an AddressSanitizer build (see
// Sanitizers.cmake): LeakSanitizer reads these suppressions when the program
// ends. Each names a leak in a system library that is not this project's to
// mend, and says why it is left out.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    // fontconfig 2.14.1 (Debian 12) loses a 192-byte string buffer while it
    // reads its configuration whenever $HOME is about 85 characters or longer,
    // as the homes the tests give the app and the hosts are in a clone at a
    // deep path. Nothing of ours calls fontconfig: JUCE's FreeType code does,
    // and frees the configuration it loads. Without frame pointers in
    // fontconfig the leak's stack ends inside it, so the library is named.
    return "leak:libfontconfig.so\n";
}
