/* A librillog.so.2 that offers one export only, for the binding test. */
int _Rillog1_Version(int level) { return level; }
