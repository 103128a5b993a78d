// The natural size of a picture, read by loading it the way the strip will show it.

export interface PictureSize {
  width: number;
  height: number;
}

export function pictureSize(url: string): Promise<PictureSize> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      resolve({ width: image.naturalWidth, height: image.naturalHeight });
    };
    image.onerror = () => {
      reject(new Error(`[BannerCarousel] Picture did not load: ${url}`));
    };
    image.src = url;
  });
}
