// The entry point of the link checks: each links one layer's library whole, with only the
// layers below it, so that a call reaching a higher layer fails to link.
int main()
{
    return 0;
}
