// A program file that carries nothing but a version resource, written in by the build.
int main() {
    return 0;
}
