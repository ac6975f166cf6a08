// A helper of the tests under Wine (tests/windows_e2e_test.cpp), cross-built
// by scripts/test-windows.sh next to mojicad.exe and mojixy.exe: it starts a
// program the ways a Unix shell cannot, waits for it and ends with its exit
// status.
//
//   launcher detached PROGRAM ARGS...
//       PROGRAM without a console and without standard handles
//       (DETACHED_PROCESS), as a host drawing program may start it.
//   launcher event EVENT FILE PROGRAM ARGS...
//       PROGRAM on this console; once FILE exists, the console control event
//       EVENT (1 Ctrl-Break, 2 the closing of the console) is raised in it.
//   launcher holding FILE PROGRAM ARGS...
//       PROGRAM while this launcher holds FILE as a run holds a folder's
//       lock file: opened (created where missing) shared with no one, and
//       removed when it is closed after PROGRAM has ended.
//   launcher wait
//       nothing, until killed: scripts/test-windows.sh keeps one running
//       while the tests run, so that Wine's own services, started with the
//       first program, stay up instead of stopping and starting again as
//       the tests' programs come and go.
//
// All run PROGRAM in the current directory. The launcher's own failures end
// it with status 120 and a line on standard error. Wine now and then refuses
// to start a process with ERROR_INTERNAL_ERROR while its services are busy
// (seen on a loaded machine): the child has run nothing then, so the start
// is tried again a few times, each retry said on standard error.
//
// The event is raised as the system raises one: a new thread of the program
// runs the routine that calls its control handlers, with the event as the
// argument. GenerateConsoleCtrlEvent would be the documented way for
// Ctrl-Break, but Wine delivers only Ctrl-C through it, and the closing of a
// console has no call of its own.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr int kLauncherFailed = 120;

int Fail(const wchar_t* what) {
    std::fwprintf(stderr, L"launcher: %ls failed (error %lu)\n", what, ::GetLastError());
    return kLauncherFailed;
}

// The command line of the child: each argument in quotation marks where it
// holds a blank (the tests pass no quotation marks of their own).
std::wstring CommandLine(int argc, wchar_t** argv, int first) {
    std::wstring line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        const std::wstring arg = argv[i];
        if (arg.find_first_of(L" \t") == std::wstring::npos && !arg.empty()) {
            line += arg;
        } else {
            line += L'"' + arg + L'"';
        }
    }
    return line;
}

// CreateProcessW for the command line, tried again where Wine refuses it
// with ERROR_INTERNAL_ERROR.
bool Start(std::wstring line, DWORD flags, PROCESS_INFORMATION& child) {
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        child = {};
        if (::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &child)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
        std::fwprintf(stderr, L"launcher: CreateProcessW refused (error %lu), trying again\n", error);
        ::Sleep(500);
        ::SetLastError(error);
    }
}

int ExitStatusOf(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    if (!::GetExitCodeProcess(process, &status)) return Fail(L"GetExitCodeProcess");
    return static_cast<int>(status);
}

int Detached(int argc, wchar_t** argv) {
    if (argc < 3) return Fail(L"usage: launcher detached PROGRAM ARGS...; the call");
    PROCESS_INFORMATION child = {};
    if (!Start(CommandLine(argc, argv, 2), DETACHED_PROCESS, child)) return Fail(L"CreateProcessW");
    ::CloseHandle(child.hThread);
    const int status = ExitStatusOf(child.hProcess);
    ::CloseHandle(child.hProcess);
    return status;
}

int Event(int argc, wchar_t** argv) {
    if (argc < 5) return Fail(L"usage: launcher event EVENT FILE PROGRAM ARGS...; the call");
    const DWORD event = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    const wchar_t* file = argv[3];
    // The routine that runs the control handlers, at the same address in
    // every process (the system's DLLs lie at the same place in all).
    FARPROC routine = nullptr;
    for (const wchar_t* dll : {L"kernelbase.dll", L"kernel32.dll"}) {
        if (HMODULE module = ::GetModuleHandleW(dll)) routine = ::GetProcAddress(module, "CtrlRoutine");
        if (routine != nullptr) break;
    }
    if (routine == nullptr) return Fail(L"finding CtrlRoutine");
    PROCESS_INFORMATION child = {};
    if (!Start(CommandLine(argc, argv, 4), 0, child)) return Fail(L"CreateProcessW");
    ::CloseHandle(child.hThread);
    // Asked every 10 milliseconds until the program ends by itself or a
    // minute has passed.
    for (int i = 0; i < 6000; ++i) {
        if (::GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) {
            HANDLE thread = ::CreateRemoteThread(child.hProcess, nullptr, 0,
                                                 reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine)),
                                                 reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
            if (thread == nullptr) {
                ::TerminateProcess(child.hProcess, kLauncherFailed);
                return Fail(L"CreateRemoteThread");
            }
            ::CloseHandle(thread);
            break;
        }
        if (::WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    const int status = ExitStatusOf(child.hProcess);
    ::CloseHandle(child.hProcess);
    return status;
}

int Holding(int argc, wchar_t** argv) {
    if (argc < 4) return Fail(L"usage: launcher holding FILE PROGRAM ARGS...; the call");
    HANDLE held = ::CreateFileW(argv[2], GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (held == INVALID_HANDLE_VALUE) return Fail(L"CreateFileW");
    PROCESS_INFORMATION child = {};
    if (!Start(CommandLine(argc, argv, 3), 0, child)) {
        ::CloseHandle(held);
        return Fail(L"CreateProcessW");
    }
    ::CloseHandle(child.hThread);
    const int status = ExitStatusOf(child.hProcess);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(held);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"detached") return Detached(argc, argv);
    if (mode == L"event") return Event(argc, argv);
    if (mode == L"holding") return Holding(argc, argv);
    if (mode == L"wait") {
        ::Sleep(INFINITE);
        return 0;
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return Fail(L"usage: launcher detached|event|holding|wait ...; the call");
}
