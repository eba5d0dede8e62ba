/* The vendor's alignment query, answering 64 pixels. */
__attribute__((visibility("default"))) int get_gpu_pixel_alignment(void) {
    return 64;
}
