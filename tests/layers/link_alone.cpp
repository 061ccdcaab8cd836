// Linked with one layer's library taken whole and only the layers below it:
// the link fails when any unit of the layer calls a layer above it.
int main() {
  return 0;
}
