// Board and piece images, loaded once per address. An image that fails to load is drawn as nothing.
const cache = new Map<string, Promise<HTMLImageElement | null>>();

export function loadImage(url: string): Promise<HTMLImageElement | null> {
  let image = cache.get(url);
  if (!image) {
    image = new Promise((resolve) => {
      const element = new Image();
      element.onload = () => resolve(element);
      element.onerror = () => {
        console.warn(`Failed to load image: ${url}`);
        resolve(null);
      };
      element.src = url;
    });
    cache.set(url, image);
  }
  return image;
}
