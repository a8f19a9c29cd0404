// Exits with WriteReport's result, so 0 means the save succeeded.
extern "C" int WriteReport(const char* fileName);

int main() { return WriteReport("plugin.ods"); }
