#include <cstdio>

int main(int, char**) {
    std::fprintf(stderr, "usage: brixmoor scene NAME --frames N\n");
    return 2;
}
