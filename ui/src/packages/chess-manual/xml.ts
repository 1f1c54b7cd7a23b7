// The XML reader is loaded only when a PFC record is read.
export async function loadXmlParser() {
  const { XMLParser } = await import('fast-xml-parser');
  return XMLParser;
}
