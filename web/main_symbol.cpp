// clang-16 names a main that takes arguments __main_argc_argv; this emscripten's runtime calls
// "main". This gives the program's main that name too.
extern "C" int __main_argc_argv(int argc, char** argv);
extern "C" int ForwardMain(int argc, char** argv) __asm__("main");
extern "C" int ForwardMain(int argc, char** argv) {
    return __main_argc_argv(argc, argv);
}
