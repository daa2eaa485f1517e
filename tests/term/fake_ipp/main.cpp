// The fake print server as a program, for the terminal tests: answers as its
// arguments say (QUERY JOB, each good, silent, take-and-hang, drop,
// unauthorized or endless), prints the address a client gives CUPS_SERVER,
// and serves until SIGTERM or SIGINT, then says whether it was ever sent a
// password and how many jobs it kept.
#include <signal.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/fake_ipp_server.h"

int main(int argc, char** argv) {
    using Answer = support::FakeIppServer::Answer;
    const std::map<std::string, Answer> answers{
        {"good", Answer::Good},        {"silent", Answer::Silent},     {"take-and-hang", Answer::TakeAndHang},
        {"drop", Answer::Drop},        {"unauthorized", Answer::Unauthorized}, {"endless", Answer::Endless},
    };
    if (argc != 3 || !answers.contains(argv[1]) || !answers.contains(argv[2])) {
        std::fprintf(stderr, "usage: fake_ipp_server QUERY JOB\n");
        return 2;
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    // Held before the server's thread starts, so that only sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    int jobs = 0;
    bool password = false;
    {
        support::FakeIppServer server({.query = answers.at(argv[1]), .job = answers.at(argv[2])});
        std::printf("%s\n", server.address().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
        jobs = static_cast<int>(server.jobs().size());
        password = server.saw_authorization();
    }
    std::printf("jobs %d password %s\n", jobs, password ? "yes" : "no");
    return 0;
}
