// The engine as a chess interface runs it: a child process on two pipes,
// written line by line and read with a time-out on every wait.
#ifndef CORVANE_TESTS_ENGINE_PROCESS_H
#define CORVANE_TESTS_ENGINE_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct EngineProcess {
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    std::string pending;  // bytes read but not yet split into lines
    bool endOfOutput = false;
    std::vector<std::string> transcript;  // "> " sent, "< " received

    // Starts the program with the arguments in the directory; false if it
    // cannot be started.
    bool start(const std::string& program, const std::string& directory = "",
               const std::vector<std::string>& arguments = {}) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int input[2], output[2];
        // Close-on-exec, so that a second engine does not inherit this one's
        // pipe ends and keep its input open.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            close(input[0]);
            close(input[1]);
            close(output[0]);
            close(output[1]);
            if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toEngine = input[1];
        fromEngine = output[0];
        // A dead engine must not kill the driver with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        return true;
    }

    bool sendRaw(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(toEngine, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool send(const std::string& line) {
        transcript.push_back("> " + (line.size() > 200 ? line.substr(0, 200) + "..." : line));
        return sendRaw(line + "\n");
    }

    using Clock = std::chrono::steady_clock;

    static Clock::time_point deadlineIn(int timeoutMs) {
        return Clock::now() + std::chrono::milliseconds(timeoutMs);
    }

    // The next line, or false when none arrives before the deadline or the
    // output has ended.
    bool readLineBefore(std::string* line, Clock::time_point deadline) {
        for (;;) {
            const std::size_t end = pending.find('\n');
            if (end != std::string::npos) {
                *line = pending.substr(0, end);
                pending.erase(0, end + 1);
                transcript.push_back("< " + *line);
                return true;
            }
            if (endOfOutput) return false;
            // Rounded up, so that a wait never ends before its deadline.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{fromEngine, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(fromEngine, buffer, sizeof buffer);
            if (n <= 0) {
                endOfOutput = true;
            } else {
                pending.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }

    bool readLine(std::string* line, int timeoutMs) {
        return readLineBefore(line, deadlineIn(timeoutMs));
    }

    // Reads until a line starts with the prefix; the lines before it go to
    // *skipped. False on time-out or end of output.
    bool waitFor(const std::string& prefix, int timeoutMs, std::string* found,
                 std::vector<std::string>* skipped = nullptr) {
        const Clock::time_point deadline = deadlineIn(timeoutMs);
        std::string line;
        while (readLineBefore(&line, deadline)) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                if (found != nullptr) *found = line;
                return true;
            }
            if (skipped != nullptr) skipped->push_back(line);
        }
        return false;
    }

    // The lines that arrive within the time. Reading ends at the deadline
    // (or the end of output), however often lines come: a search writes its
    // statistics at a rate that depends on the machine's speed.
    std::vector<std::string> linesWithin(int timeoutMs) {
        const Clock::time_point deadline = deadlineIn(timeoutMs);
        std::vector<std::string> lines;
        std::string line;
        while (readLineBefore(&line, deadline)) lines.push_back(line);
        return lines;
    }

    void closeInput() {
        if (toEngine >= 0) close(toEngine);
        toEngine = -1;
    }

    // The exit status once the process ends within the time-out; -1000 if it
    // does not (it is killed then), -2000 for a death by signal.
    int waitForExit(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                if (WIFSIGNALED(status)) return -2000 - WTERMSIG(status);
                return WEXITSTATUS(status);
            }
            usleep(2000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return -1000;
    }

    // Ends the process, if it still runs, and closes both pipes.
    void stop() {
        closeInput();
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status;
            waitpid(pid, &status, 0);
            pid = -1;
        }
        if (fromEngine >= 0) close(fromEngine);
        fromEngine = -1;
    }

    ~EngineProcess() { stop(); }

    std::string transcriptText() const {
        std::string text;
        for (const std::string& line : transcript) text += line + "\n";
        return text;
    }
};

#endif
