// Process entry of the player. Grows into the full launch path.
#include <cstdio>

int main(int, char**)
{
    printf("TevraPlayer\n");
    return 0;
}
