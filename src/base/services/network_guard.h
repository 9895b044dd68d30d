#pragma once

namespace neska {

// The entry check of an operation that may call the server. It does nothing unless a test turns
// the switch on: then a call on the window thread (the thread of the Qt application, else the
// program's main thread) stops the program with a message naming the operation, so that a screen
// that forgot to run it as a background job fails loudly in its tests.
class NetworkGuard {
public:
    // className and operation name the call in the message ("ItemLDAO", "delete_").
    static void enter(const char* className, const char* operation);

    static void setFailOnWindowThreadForTest(bool on);
    static bool failsOnWindowThreadForTest();
    // Whether the calling thread is the window thread.
    static bool isWindowThread();
};

}  // namespace neska
