/* A vendor library that lacks the alignment query. */
__attribute__((visibility("default"))) int get_gpu_something_else(void) {
    return 1;
}
