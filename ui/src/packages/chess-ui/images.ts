// Board and piece images, loaded once per address. They are fetched rather than put in image
// elements, so that they do not hold back the page's load event. An image that fails to load is
// drawn as nothing.
const cache = new Map<string, Promise<ImageBitmap | null>>();

async function fetchImage(url: string): Promise<ImageBitmap | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return await createImageBitmap(await response.blob());
  } catch {
    console.warn(`Failed to load image: ${url}`);
    return null;
  }
}

export function loadImage(url: string): Promise<ImageBitmap | null> {
  let image = cache.get(url);
  if (!image) cache.set(url, (image = fetchImage(url)));
  return image;
}
